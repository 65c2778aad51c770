#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "containers/container.hpp"
#include "sample_dumps.hpp"

namespace {

namespace fs = std::filesystem;

// Made once by the tools the tests use: a 720 KB disk of 40 pictures cut to what it holds, and
// an LZH (lh5) of 200 whole ones.
const std::string& made(const std::string& name) {
  static const std::string disk = [] {
    const fs::path dir = zelv::bench::scratch_dir() / "disk";
    fs::create_directories(dir);
    std::string files;
    for (int i = 0; i < 40; ++i) {
      auto picture = zelv::samples::collection_picture(i);
      picture.bytes.resize(17000);
      zelv::bench::write_sample("disk/" + picture.name, picture.bytes);
      files += " " + picture.name;
    }
    const std::string image = (zelv::bench::scratch_dir() / "pics.dsk").string();
    const std::string command =
        "cd '" + dir.string() + "' && MTOOLS_SKIP_CHECK=1 mformat -C -f 720 -i '" + image +
        "' :: && MTOOLS_SKIP_CHECK=1 mcopy -i '" + image + "'" + files + " :: >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? image : std::string();
  }();
  static const std::string lzh = [] {
    const fs::path dir = zelv::bench::scratch_dir() / "lzh";
    fs::create_directories(dir);
    for (int i = 0; i < 200; ++i) {
      const auto picture = zelv::samples::collection_picture(i);
      zelv::bench::write_sample("lzh/" + picture.name, picture.bytes);
    }
    const std::string archive = (zelv::bench::scratch_dir() / "pics.lzh").string();
    const std::string command =
        "cd '" + dir.string() + "' && jlha a '" + archive + "' *.* >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? archive : std::string();
  }();
  return name == "disk" ? disk : lzh;
}

// Opening includes the listing: recognition, the boot sector or every header.
void BM_ListContainer(benchmark::State& state, const std::string& which) {
  const std::string& path = made(which);
  if (path.empty()) return state.SkipWithError("mtools or jlha missing");
  std::size_t entries = 0;
  for (auto _ : state) {
    const auto opened = zelv::containers::open_container_file(path);
    entries = opened.container->entries().size();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK_CAPTURE(BM_ListContainer, disk_40, std::string("disk"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ListContainer, lzh_200, std::string("lzh"))->Unit(benchmark::kMicrosecond);

// Listing, then every entry into memory in the listing's order.
void BM_ReadAllEntries(benchmark::State& state, const std::string& which) {
  const std::string& path = made(which);
  if (path.empty()) return state.SkipWithError("mtools or jlha missing");
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto opened = zelv::containers::open_container_file(path);
    for (std::size_t i = 0; i < opened.container->entries().size(); ++i)
      bytes += opened.container->read(i).bytes.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK_CAPTURE(BM_ReadAllEntries, disk_40, std::string("disk"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadAllEntries, lzh_200, std::string("lzh"))->Unit(benchmark::kMillisecond);

// A whole headless run over the container, against one over the same files in a directory.
void BM_ShowAll(benchmark::State& state, const std::string& which, bool from_container) {
  const std::string& container = made(which);
  if (container.empty()) return state.SkipWithError("mtools or jlha missing");
  const std::string path =
      from_container ? container : (zelv::bench::scratch_dir() / which).string() + "/";
  std::FILE* quiet = std::fopen("/dev/null", "w");
  const auto arguments = zelv::bench::parsed({path});
  for (auto _ : state) {
    zelv::screen::Console console{nullptr, false, quiet, quiet};
    zelv::bench::NoKeys keys;
    auto run = zelv::driver::Run::start(arguments.options, console, keys, nullptr);
    benchmark::DoNotOptimize(run->show_all());
  }
  std::fclose(quiet);
}
BENCHMARK_CAPTURE(BM_ShowAll, disk_40_image, std::string("disk"), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowAll, disk_40_directory, std::string("disk"), false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowAll, lzh_200_archive, std::string("lzh"), true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowAll, lzh_200_directory, std::string("lzh"), false)
    ->Unit(benchmark::kMillisecond);

// A tar.gz of N pictures stored shuffled (as `tar czf` of an ext4 folder leaves them), made once
// for each N.
std::string shuffled_tgz(int count) {
  const fs::path dir = zelv::bench::scratch_dir() / ("shuffled" + std::to_string(count));
  const std::string archive = dir.string() + ".tar.gz";
  if (fs::exists(archive)) return archive;
  fs::create_directories(dir);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const auto picture = zelv::samples::collection_picture(i);
    zelv::bench::write_sample(dir.filename().string() + "/" + picture.name, picture.bytes);
    names.push_back(picture.name);
  }
  std::shuffle(names.begin(), names.end(), std::mt19937(1));
  std::FILE* list = std::fopen((dir.string() + ".list").c_str(), "w");
  for (const auto& name : names) std::fprintf(list, "%s\n", name.c_str());
  std::fclose(list);
  const std::string command = "cd '" + dir.string() + "' && tar czf '" + archive + "' -T '" +
                              dir.string() + ".list' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? archive : std::string();
}

// Every entry of a shuffled archive in name order, as a walk asks for them: each one unpacked
// once, whatever the archive's order.
void BM_ReadInNameOrder(benchmark::State& state) {
  const std::string path = shuffled_tgz(static_cast<int>(state.range(0)));
  if (path.empty()) return state.SkipWithError("tar missing");
  for (auto _ : state) {
    const auto opened = zelv::containers::open_container_file(path);
    const auto& entries = opened.container->entries();
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return entries[a].name < entries[b].name; });
    for (const std::size_t i : order) benchmark::DoNotOptimize(opened.container->read(i));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadInNameOrder)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// Every name of a container of N entries looked up once, as the file list resolves its paths.
void BM_FindEveryName(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> tar(count * 512 + 1024, 0);
  for (std::size_t i = 0; i < count; ++i) {
    auto* h = reinterpret_cast<char*>(&tar[i * 512]);
    std::snprintf(h, 100, "D%zu/F%zu.SC5", i % 97, i);
    std::memcpy(h + 100, "0000644", 8);
    std::memcpy(h + 124, "00000000000", 12);
    std::memcpy(h + 136, "00000000000", 12);
    h[156] = '0';
    std::memcpy(h + 257, "ustar", 6);
    std::memcpy(h + 263, "00", 2);
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (int b = 0; b < 512; ++b) sum += static_cast<unsigned char>(h[b]);
    std::snprintf(h + 148, 8, "%06o", sum);
  }
  const auto opened = zelv::containers::open_container(tar);
  if (!opened.container) return state.SkipWithError("tar not read");
  char name[64];
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "D%zu/F%zu.SC5", i % 97, i);
      benchmark::DoNotOptimize(opened.container->find(name));
    }
    benchmark::DoNotOptimize(zelv::containers::entries_in(*opened.container, "D5"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindEveryName)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

// What recognition costs each file of a directory that is none: a palette file's 32 bytes, which
// every archive format is asked about.
void BM_DetectOtherFile(benchmark::State& state) {
  const zelv::samples::Bytes palette = zelv::samples::screen5_bars_palette_file();
  for (auto _ : state)
    benchmark::DoNotOptimize(zelv::containers::detect_container(palette, palette.size()));
}
BENCHMARK(BM_DetectOtherFile)->Unit(benchmark::kMicrosecond);

}  // namespace

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

// What recognition costs each file of a directory that is none: a palette file's 32 bytes, which
// every archive format is asked about.
void BM_DetectOtherFile(benchmark::State& state) {
  const zelv::samples::Bytes palette = zelv::samples::screen5_bars_palette_file();
  for (auto _ : state)
    benchmark::DoNotOptimize(zelv::containers::detect_container(palette, palette.size()));
}
BENCHMARK(BM_DetectOtherFile)->Unit(benchmark::kMicrosecond);

}  // namespace

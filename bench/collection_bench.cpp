// Looking up the names a shell gives, one argument per file of one directory, and the palette
// files' case variants of a run over the same directory: each must cost the same per name
// whatever the directory's size (whole-process figures: bench/collection_run.sh).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "driver/file_list.hpp"
#include "entry/companion.hpp"
#include "palette/palette_lookup.hpp"

namespace {

using namespace zelv;

// A directory of `count` empty files P00000.SC7 ..., made once for each size.
const std::filesystem::path& named_dir(int count) {
  static std::vector<std::pair<int, std::filesystem::path>> made;
  for (const auto& [n, dir] : made) {
    if (n == count) return dir;
  }
  auto dir = bench::scratch_dir() / ("names-" + std::to_string(count));
  std::filesystem::create_directories(dir);
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%05d.SC7", i);
    std::ofstream(dir / name).put('x');
  }
  return made.emplace_back(count, dir).second;
}

std::vector<std::string> arguments(int count, bool lower_case) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, lower_case ? "p%05d.sc7" : "P%05d.SC7", i);
    out.push_back((named_dir(count) / name).string());
  }
  return out;
}

// Every name of the directory as its own argument, as one run does.
void BM_NamesFromTheShell(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto names_given = arguments(count, state.range(1) != 0);
  for (auto _ : state) {
    files::Listings listings;
    for (const std::string& name : names_given) {
      benchmark::DoNotOptimize(driver::list_files(name, listings));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NamesFromTheShell)
    ->ArgsProduct({{1000, 5000}, {0, 1}})
    ->ArgNames({"files", "other_case"})
    ->Unit(benchmark::kMillisecond);

// The palette file of every picture looked for by case in a run that writes beside them.
void BM_PaletteVariantsWhileWriting(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto& dir = named_dir(count);
  std::vector<std::string> palettes;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%05d.PL7", i);
    palettes.push_back((dir / name).string());
  }
  const std::string written = (dir / "W.rgb").string();
  for (auto _ : state) {
    files::Listings listings;
    for (const std::string& name : palettes) {
      benchmark::DoNotOptimize(palette::case_variants(name, listings));
      std::filesystem::remove(written);
      std::ofstream(written).put('x');
    }
  }
  std::filesystem::remove(written);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PaletteVariantsWhileWriting)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Page 1 looked for beside every picture of a directory that has none, from the listing the run
// holds; the listing is read once an iteration, as once a run. Against the names' own lookup
// above, per name.
void BM_CompanionsOfPicturesWithout(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string dir = named_dir(count).string() + "/";
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%05d.SC7", i);
    names.emplace_back(name);
  }
  for (auto _ : state) {
    files::Listings listings;
    for (const std::string& name : names) {
      benchmark::DoNotOptimize(entry::find_companion(dir, name, ScreenKind::screen7, listings));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CompanionsOfPicturesWithout)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

// What a thumbnailer's process pays in the loaders beside drawing: the RGB picture of a file in
// hand with its palette file and page 1 looked up by its name, in a folder of a few files and in
// one of a thousand, and the search of the process's open files for the one streamed
// (whole-process figures: gdk-pixbuf-thumbnailer beside the same program on the PNG export).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "pixbuf/export_picture.hpp"
#include "pixbuf/stream_source.hpp"

namespace {

using namespace zelv;

void write(const std::filesystem::path& path, const samples::Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// CARD.SC7 and its CARD.PL7 among `others` files of other pictures.
std::string card_among(int others) {
  const auto dir = bench::scratch_dir() / ("thumb-" + std::to_string(others));
  std::filesystem::create_directories(dir);
  write(dir / "CARD.SC7", samples::screen7_test_card());
  write(dir / "CARD.PL7", samples::screen5_bars_palette_file());
  for (int i = 0; i < others; ++i) {
    char name[16];
    (void)std::snprintf(name, sizeof name, "P%05d.SC7", i);
    std::ofstream(dir / name).put('x');
  }
  return (dir / "CARD.SC7").string();
}

void BM_PixbufPicture(benchmark::State& state) {
  const std::string path = card_among(static_cast<int>(state.range(0)));
  const samples::Bytes file = samples::screen7_test_card();
  for (auto _ : state) {
    benchmark::DoNotOptimize(pixbuf::export_picture(file, path, ScreenKind::none));
  }
}
BENCHMARK(BM_PixbufPicture)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The file behind a stream among the benchmark's own open files, one of them the picture.
void BM_StreamSource(benchmark::State& state) {
  const std::string path = card_among(1);
  std::FILE* held = std::fopen(path.c_str(), "rb");
  if (held == nullptr) {
    state.SkipWithError("cannot open the picture");
    return;
  }
  const samples::Bytes file = samples::screen7_test_card();
  const std::vector<std::uint8_t> head(file.begin(), file.begin() + 4096);
  for (auto _ : state) {
    const std::vector<std::string> names = pixbuf::open_files_starting_with(head);
    benchmark::DoNotOptimize(pixbuf::file_holding(names, file, true));
  }
  (void)std::fclose(held);
}
BENCHMARK(BM_StreamSource)->Unit(benchmark::kMicrosecond);

}  // namespace

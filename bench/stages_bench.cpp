// The stages of one entry of a headless run with snapshots, each on its own, so a change can see
// where the time goes: list, load, palette, render, compose, encode. The renderers have their own
// cases in screen5_7_bench and screen8_12_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench_support.hpp"
#include "driver/file_list.hpp"
#include "entry/read_dump.hpp"
#include "output/png.hpp"
#include "palette/palette.hpp"
#include "render/render.hpp"
#include "sample_dumps.hpp"
#include "screen/composite.hpp"

namespace {

using namespace zelv;

using bench::NoKeys;

// A generated collection on disk, made once for the whole benchmark run.
const std::filesystem::path& collection_dir() {
  static const std::filesystem::path dir = [] {
    auto d = bench::scratch_dir() / "collection";
    std::filesystem::create_directories(d);
    for (int i = 0; i < 1000; ++i) {
      const auto sample = samples::collection_picture(i);
      std::ofstream(d / sample.name, std::ios::binary)
          .write(reinterpret_cast<const char*>(sample.bytes.data()),
                 static_cast<std::streamsize>(sample.bytes.size()));
    }
    return d;
  }();
  return dir;
}

void BM_ListThousandFiles(benchmark::State& state) {
  const std::string pattern = collection_dir().string() + "/*.*";
  for (auto _ : state) benchmark::DoNotOptimize(driver::list_files(pattern));
}
BENCHMARK(BM_ListThousandFiles)->Unit(benchmark::kMicrosecond);

void BM_LoadDump(benchmark::State& state) {
  const std::string path = (collection_dir() / "P00002.SC8").string();
  auto buffer = std::make_unique<ImageBuffer>();
  for (auto _ : state) benchmark::DoNotOptimize(entry::load_dump(path, *buffer).bytes);
}
BENCHMARK(BM_LoadDump)->Unit(benchmark::kMicrosecond);

void BM_PaletteFromTable(benchmark::State& state) {
  NoKeys keys;
  screen::Display display(keys);
  const auto buffer = bench::loaded("BARS.SC5", samples::screen5_colour_bars());
  for (auto _ : state) {
    const palette::EntryColours colours =
        palette::dump_colours(ScreenKind::screen5, *buffer, buffer->size(), MonoMode::off);
    display.set_palette(colours.display);
    benchmark::DoNotOptimize(display.screen().palette.data());
  }
}
BENCHMARK(BM_PaletteFromTable);

void BM_ClearAndFill(benchmark::State& state) {
  NoKeys keys;
  screen::Display display(keys);
  for (auto _ : state) {
    display.clear_screen(0);
    display.set_color(0);
    display.fill_rect(3, 0, 0, 639, 399);
    benchmark::DoNotOptimize(display.screen().pixels.data());
  }
}
BENCHMARK(BM_ClearAndFill)->Unit(benchmark::kMicrosecond);

void BM_ComposeTextLayer(benchmark::State& state) {
  bench::ShownEntry shown("P00001.SC8", samples::screen8_photo(7));
  const auto font = screen::Font::open_installed();
  std::vector<std::uint8_t> out(screen::kPixelCount);
  for (auto _ : state) {
    screen::compose_screen(shown.screen(), font.get(),
                           std::span<std::uint8_t, screen::kPixelCount>(out.data(), out.size()));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ComposeTextLayer)->Unit(benchmark::kMicrosecond);

// Encoding one composed snapshot; the argument is the deflate level (the writer uses the default).
void encode(benchmark::State& state, const std::string& name, const samples::Bytes& bytes) {
  bench::ShownEntry shown(name, bytes);
  const auto font = screen::Font::open_installed();
  std::vector<std::uint8_t> composed(screen::kPixelCount);
  screen::compose_screen(
      shown.screen(), font.get(),
      std::span<std::uint8_t, screen::kPixelCount>(composed.data(), composed.size()));
  const auto palette = screen::composed_palette(shown.screen().palette);
  output::PngEncoder encoder(static_cast<int>(state.range(0)));
  std::size_t bytes_out = 0;
  for (auto _ : state) {
    bytes_out =
        encoder.encode(composed, screen::kScreenWidth, screen::kScreenHeight, palette).size();
  }
  state.counters["png_bytes"] = static_cast<double>(bytes_out);
}

void BM_EncodeFlatScreen5(benchmark::State& state) {
  encode(state, "BARS.SC5", samples::screen5_colour_bars());
}
void BM_EncodeFlatScreen8(benchmark::State& state) {
  encode(state, "GRADIENT.SC8", samples::screen8_gradient());
}
void BM_EncodeDitheredPhoto(benchmark::State& state) {
  encode(state, "PHOTO.SC8", samples::screen8_photo(7));
}
BENCHMARK(BM_EncodeFlatScreen5)
    ->Arg(output::kDefaultPngLevel)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeFlatScreen8)
    ->Arg(output::kDefaultPngLevel)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeDitheredPhoto)
    ->Arg(output::kDefaultPngLevel)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

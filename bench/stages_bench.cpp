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
#include "driver/dump_file.hpp"
#include "driver/file_list.hpp"
#include "hosts/png.hpp"
#include "palette/palette.hpp"
#include "render/render.hpp"
#include "sample_dumps.hpp"
#include "screen/composite.hpp"

namespace {

using namespace zelv;

using bench::loaded;
using bench::NoKeys;

// A generated collection on disk, made once for the whole benchmark run.
const std::filesystem::path& collection_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("zelv-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    for (int i = 0; i < 1000; ++i) {
      const auto sample = samples::collection_picture(i);
      std::ofstream(d / sample.name, std::ios::binary)
          .write(reinterpret_cast<const char*>(sample.bytes.data()),
                 static_cast<std::streamsize>(sample.bytes.size()));
    }
    std::atexit([] { std::filesystem::remove_all(collection_dir()); });
    return d;
  }();
  return dir;
}

void BM_ListThousandFiles(benchmark::State& state) {
  const std::string pattern = collection_dir().string() + "/*.*";
  std::vector<std::string> names;
  for (auto _ : state) benchmark::DoNotOptimize(driver::list_files(pattern, names));
}
BENCHMARK(BM_ListThousandFiles)->Unit(benchmark::kMicrosecond);

void BM_LoadDump(benchmark::State& state) {
  const std::string path = (collection_dir() / "P00002.SC8").string();
  auto buffer = std::make_unique<ImageBuffer>();
  for (auto _ : state) benchmark::DoNotOptimize(driver::load_dump(path, *buffer).bytes);
}
BENCHMARK(BM_LoadDump)->Unit(benchmark::kMicrosecond);

void BM_PaletteFromTable(benchmark::State& state) {
  NoKeys keys;
  screen::Display display(keys);
  const auto dump = samples::screen5_colour_bars();
  for (auto _ : state) {
    const auto colours = palette::table_colours(
        std::span<const std::uint8_t, 32>(dump.data() + 0x7687, 32), palette::kPaletteTableSize);
    palette::apply_colours(colours, display);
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

// The screen of one generated picture with a path on its text screen.
struct Screen {
  std::unique_ptr<NoKeys> keys = std::make_unique<NoKeys>();
  std::unique_ptr<screen::Display> display = std::make_unique<screen::Display>(*keys);
};

Screen drawn(const samples::Bytes& bytes, ScreenKind kind) {
  Screen s;
  s.display->set_display_mode(85);
  const auto buffer = loaded(bytes);
  if (has_own_palette(kind)) {
    const std::size_t at = layout_of(kind).palette_table_offset;
    palette::apply_colours(
        palette::table_colours(std::span<const std::uint8_t, 32>(buffer->data() + at, 32), 32),
        *s.display);
  } else {
    palette::apply_colours(palette::fixed_colours(MonoMode::off), *s.display);
  }
  render::CarryState carry;
  render::render_picture(kind, *buffer, ViewSettings{}, carry, *s.display);
  s.display->screen().text.write("pictures/P00001.SC8\n", false);
  return s;
}

void BM_ComposeTextLayer(benchmark::State& state) {
  const Screen s = drawn(samples::screen8_photo(7), ScreenKind::screen8);
  const auto font = screen::Font::open_installed();
  std::vector<std::uint8_t> out(screen::kPixelCount);
  for (auto _ : state) {
    screen::compose_screen(s.display->screen(), font.get(),
                           std::span<std::uint8_t, screen::kPixelCount>(out.data(), out.size()));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ComposeTextLayer)->Unit(benchmark::kMicrosecond);

// Encoding one composed snapshot; the argument is the deflate level (the writer uses the default).
void encode(benchmark::State& state, const samples::Bytes& bytes, ScreenKind kind) {
  const Screen s = drawn(bytes, kind);
  const auto font = screen::Font::open_installed();
  std::vector<std::uint8_t> composed(screen::kPixelCount);
  screen::compose_screen(
      s.display->screen(), font.get(),
      std::span<std::uint8_t, screen::kPixelCount>(composed.data(), composed.size()));
  const auto palette = screen::composed_palette(s.display->screen().palette);
  hosts::PngEncoder encoder(static_cast<int>(state.range(0)));
  std::size_t bytes_out = 0;
  for (auto _ : state) {
    bytes_out =
        encoder.encode(composed, screen::kScreenWidth, screen::kScreenHeight, palette).size();
  }
  state.counters["png_bytes"] = static_cast<double>(bytes_out);
}

void BM_EncodeFlatScreen5(benchmark::State& state) {
  encode(state, samples::screen5_colour_bars(), ScreenKind::screen5);
}
void BM_EncodeFlatScreen8(benchmark::State& state) {
  encode(state, samples::screen8_gradient(), ScreenKind::screen8);
}
void BM_EncodeDitheredPhoto(benchmark::State& state) {
  encode(state, samples::screen8_photo(7), ScreenKind::screen8);
}
BENCHMARK(BM_EncodeFlatScreen5)
    ->Arg(hosts::kDefaultPngLevel)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeFlatScreen8)
    ->Arg(hosts::kDefaultPngLevel)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeDitheredPhoto)
    ->Arg(hosts::kDefaultPngLevel)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

/*
 * Times PNG encoding alone, at levels 1 to 12, on two generated SCREEN 8 pictures. compose_sample
 * does the untimed work: it renders a dump on a display without key input, writes a name into the
 * text layer and flattens the screen into palette indices. Each benchmark keeps that result and
 * hands it to encode, whose loop only turns the indices into PNG bytes. The size is reported
 * beside the time, so that a level can be judged on both.
 */
#include <benchmark/benchmark.h>

#include <algorithm>

#include <vector>

#include "display/composite.hpp"
#include "display/front_ends.hpp"
#include "display/png.hpp"
#include "driver/dump.hpp"
#include "palette/palette.hpp"
#include "render/render.hpp"
#include "sample_dumps.hpp"

namespace {

using namespace zelv;

class NoKeys final : public display::FrontEnd {
 public:
  bool key_waiting(const display::ScreenModel&) override { return false; }
  std::optional<std::uint8_t> read_key(const display::ScreenModel&) override {
    return std::nullopt;
  }
};

// The composed screen of one generated picture, as the snapshot writer encodes it.
struct Composed {
  // Sized up front because compose_sample views it through a span of fixed extent, which needs
  // exactly kPixelCount elements.
  std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(display::kPixelCount);
  std::array<display::PngColour, 17> palette{};
};

Composed compose_sample(const samples::Bytes& bytes, ScreenKind kind) {
  NoKeys keys;
  display::Display display(keys);
  display.set_display_mode(85);
  auto buffer = std::make_unique<ImageBuffer>();
  // Bounded by both lengths: a longer dump is cut at the buffer's end, a shorter one leaves the
  // tail as make_unique initialised it.
  std::copy_n(bytes.begin(), std::min(bytes.size(), buffer->size()), buffer->begin());
  palette::apply_colours(palette::fixed_colours(0), display);
  render::CarryState carry;
  render::render_picture(kind, *buffer, ViewSettings{}, carry, display);
  // Written before compose_screen, so that the composed indices include a line of text.
  display.screen().text.write("pictures/P00001.SC8", false);
  Composed out;
  const auto font = display::Font::open_installed();
  display::compose_screen(
      display.screen(), font.get(),
      std::span<std::uint8_t, display::kPixelCount>(out.indices.data(), display::kPixelCount));
  out.palette = display::composed_palette(display.screen().palette);
  return out;
}

void encode(benchmark::State& state, const Composed& screen) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto png =
        display::encode_indexed_png(screen.indices, display::kScreenWidth, display::kScreenHeight,
                                    screen.palette, static_cast<int>(state.range(0)));
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_SnapshotFlatDrawing(benchmark::State& state) {
  // Static, since the library calls this function again for each level and while it settles the
  // iteration count; the picture is composed only on the first call.
  static const Composed screen = compose_sample(samples::screen8_gradient(), ScreenKind::screen8);
  encode(state, screen);
}
void BM_SnapshotDitheredPhoto(benchmark::State& state) {
  static const Composed screen = compose_sample(samples::screen8_photo(7), ScreenKind::screen8);
  encode(state, screen);
}
BENCHMARK(BM_SnapshotFlatDrawing)->DenseRange(1, 12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotDitheredPhoto)->DenseRange(1, 12)->Unit(benchmark::kMicrosecond);

}  // namespace

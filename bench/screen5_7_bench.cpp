#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.hpp"
#include "render/render.hpp"
#include "sample_dumps.hpp"
#include "screen/display.hpp"

namespace {

using zelv::bench::NoKeys;

template <zelv::render::DrawPage Render>
void render_into_screen_model(benchmark::State& state, const std::string& name,
                              const zelv::samples::Bytes& bytes) {
  const auto buffer = zelv::bench::loaded(name, bytes);
  const zelv::ViewSettings settings = zelv::bench::settings_of({});  // both corrections on
  NoKeys keys;
  auto display = std::make_unique<zelv::screen::Display>(keys);
  zelv::render::CarryState carry;
  for (auto _ : state) {
    Render(*buffer, settings, {}, carry, *display);
    benchmark::DoNotOptimize(display->screen().pixels.data());
    benchmark::ClobberMemory();
  }
}

void BM_RenderScreen5(benchmark::State& state) {
  render_into_screen_model<zelv::render::render_screen5>(state, "BARS.SC5",
                                                         zelv::samples::screen5_colour_bars());
}
BENCHMARK(BM_RenderScreen5)->Unit(benchmark::kMicrosecond);

void BM_RenderScreen7(benchmark::State& state) {
  render_into_screen_model<zelv::render::render_screen7>(state, "CARD.SC7",
                                                         zelv::samples::screen7_test_card());
}
BENCHMARK(BM_RenderScreen7)->Unit(benchmark::kMicrosecond);

// Drawn as SCREEN 5 and 7 lines after each line is decoded: within their figures.
void BM_RenderScreen2(benchmark::State& state) {
  render_into_screen_model<zelv::render::render_screen2>(state, "TILES.SC2",
                                                         zelv::samples::screen2_tiles());
}
BENCHMARK(BM_RenderScreen2)->Unit(benchmark::kMicrosecond);

void BM_RenderScreen6(benchmark::State& state) {
  render_into_screen_model<zelv::render::render_screen6>(state, "BANDS.SC6",
                                                         zelv::samples::screen6_bands());
}
BENCHMARK(BM_RenderScreen6)->Unit(benchmark::kMicrosecond);

}  // namespace

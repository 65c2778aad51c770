#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "bench_support.hpp"
#include "render/render.hpp"
#include "sample_dumps.hpp"
#include "screen/display.hpp"

namespace {

using zelv::bench::loaded;
using zelv::bench::NoKeys;

template <void (*Render)(const zelv::ImageBuffer&, const zelv::ViewSettings&,
                         zelv::screen::Display&)>
void render_into_screen_model(benchmark::State& state, const zelv::samples::Bytes& bytes) {
  const auto buffer = loaded(bytes);
  const zelv::ViewSettings settings;  // both corrections on
  NoKeys keys;
  auto display = std::make_unique<zelv::screen::Display>(keys);
  for (auto _ : state) {
    Render(*buffer, settings, *display);
    benchmark::DoNotOptimize(display->screen().pixels.data());
    benchmark::ClobberMemory();
  }
}

void BM_RenderScreen5(benchmark::State& state) {
  render_into_screen_model<zelv::render::render_screen5>(state,
                                                         zelv::samples::screen5_colour_bars());
}
BENCHMARK(BM_RenderScreen5)->Unit(benchmark::kMicrosecond);

void BM_RenderScreen7(benchmark::State& state) {
  render_into_screen_model<zelv::render::render_screen7>(state, zelv::samples::screen7_test_card());
}
BENCHMARK(BM_RenderScreen7)->Unit(benchmark::kMicrosecond);

}  // namespace

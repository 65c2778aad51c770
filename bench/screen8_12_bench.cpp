#include <benchmark/benchmark.h>

#include <memory>

#include "bench_support.hpp"
#include "render/render.hpp"
#include "sample_dumps.hpp"
#include "screen/display.hpp"

namespace {

enum Method { ordered_dither, carried_error, plain_grey, dithered_grey };

// Both corrections on, the curve on; the method by its switch.
zelv::ViewSettings settings_for(Method method) {
  switch (method) {
    case carried_error:
      return zelv::bench::settings_of({"/d"});
    case plain_grey:
      return zelv::bench::settings_of({"/m"});
    case dithered_grey:
      return zelv::bench::settings_of({"/n"});
    case ordered_dither:
      break;
  }
  return zelv::bench::settings_of({});
}

// One photograph per iteration into the screen model; the accumulators run on as in a real run.
void render_photo(benchmark::State& state, zelv::ScreenKind kind, Method method) {
  // SCREEN 10 takes the SCREEN 12 photograph as it stands: about half its bytes have bit 3 set
  // and so become palette pixels, the mix that costs most.
  const auto buffer = kind == zelv::ScreenKind::screen8
                          ? zelv::bench::loaded("PHOTO.SC8", zelv::samples::screen8_photo(1))
                          : zelv::bench::loaded("PHOTO.SCC", zelv::samples::screen12_photo(2));
  zelv::MsxPalette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const auto level = [](std::size_t n) { return static_cast<std::uint8_t>(n % 8); };
    palette[i] = {level(3 * i), level(3 * i + 1), level(3 * i + 2)};
  }
  const zelv::ViewSettings settings = settings_for(method);
  zelv::render::CarryState carry;
  zelv::bench::NoKeys keys;
  auto display = std::make_unique<zelv::screen::Display>(keys);
  for (auto _ : state) {
    zelv::render::render_picture(kind, *buffer, settings, carry, *display, palette);
    benchmark::DoNotOptimize(display->screen().pixels.data());
    benchmark::ClobberMemory();
  }
}

void BM_Screen8(benchmark::State& state, Method method) {
  render_photo(state, zelv::ScreenKind::screen8, method);
}
void BM_Screen12(benchmark::State& state, Method method) {
  render_photo(state, zelv::ScreenKind::screen12, method);
}

void BM_Screen10(benchmark::State& state, Method method) {
  render_photo(state, zelv::ScreenKind::screen10, method);
}

BENCHMARK_CAPTURE(BM_Screen8, ordered_dither, ordered_dither)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Screen8, carried_error, carried_error)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Screen8, plain_grey, plain_grey)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Screen8, dithered_grey, dithered_grey)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Screen12, ordered_dither, ordered_dither)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Screen12, carried_error, carried_error)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Screen12, plain_grey, plain_grey)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Screen12, dithered_grey, dithered_grey)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Screen10, ordered_dither, ordered_dither)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Screen10, carried_error, carried_error)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Screen10, plain_grey, plain_grey)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Screen10, dithered_grey, dithered_grey)->Unit(benchmark::kMicrosecond);

}  // namespace

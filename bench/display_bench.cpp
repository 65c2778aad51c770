#include <benchmark/benchmark.h>

#include "display/display.hpp"
#include "display/front_ends.hpp"

namespace {

void BM_ClearScreen(benchmark::State& state) {
  auto front_end = zelv::display::make_none_front_end();
  zelv::display::Display display(*front_end);
  for (auto _ : state) {
    display.clear_screen(0);
    benchmark::DoNotOptimize(display.screen().pixels.data());
  }
}
BENCHMARK(BM_ClearScreen);

}  // namespace

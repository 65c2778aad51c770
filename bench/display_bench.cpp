#include <benchmark/benchmark.h>

#include "hosts/front_ends.hpp"
#include "screen/display.hpp"

namespace {

void BM_ClearScreen(benchmark::State& state) {
  auto front_end = zelv::hosts::make_none_front_end();
  zelv::screen::Display display(*front_end);
  for (auto _ : state) {
    display.clear_screen(0);
    benchmark::DoNotOptimize(display.screen().pixels.data());
  }
}
BENCHMARK(BM_ClearScreen);

}  // namespace

// An interlaced pair against one page of the same kind: 424 lines of one row each against 212
// (200) of two; the target is at most 2.2 times the page's figure.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.hpp"
#include "render/render.hpp"
#include "sample_dumps.hpp"
#include "screen/display.hpp"

namespace {

using namespace zelv;

struct Kind {
  const char* name;
  ScreenKind kind;
  samples::Bytes (*dump)();
};
const Kind kKindsBenched[] = {
    {"PAGE.SC5", ScreenKind::screen5, samples::screen5_colour_bars},
    {"PAGE.SC7", ScreenKind::screen7, samples::screen7_test_card},
    {"PAGE.SC8", ScreenKind::screen8, [] { return samples::screen8_photo(1); }},
    {"PAGE.SCC", ScreenKind::screen12, [] { return samples::screen12_photo(2); }},
};

// range(0): the kind; range(1): 1 for the pair; range(2): 1 for carried error.
void BM_PageOrPair(benchmark::State& state) {
  const Kind& kind = kKindsBenched[state.range(0)];
  const auto page0 = bench::loaded(kind.name, kind.dump());
  const auto page1 = bench::loaded(kind.name, samples::second_page(kind.dump()));
  const ViewSettings settings = bench::settings_of(state.range(2) ? std::vector<std::string>{"/d"}
                                                                  : std::vector<std::string>{});
  render::CarryState carry;
  bench::NoKeys keys;
  auto display = std::make_unique<screen::Display>(keys);
  const bool pair = state.range(1) != 0;
  for (auto _ : state) {
    if (pair) {
      render::render_interlaced(kind.kind, {*page0, *page1}, settings, carry, *display);
    } else {
      render::render_picture(kind.kind, *page0, settings, carry, *display);
    }
    benchmark::DoNotOptimize(display->screen().pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(kind.name) + (pair ? " pair" : " page"));
}
BENCHMARK(BM_PageOrPair)
    ->ArgsProduct({{0, 1}, {0, 1}, {0}})
    ->ArgsProduct({{2, 3}, {0, 1}, {0, 1}})
    ->ArgNames({"kind", "pair", "carry"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.hpp"
#include "output/fit.hpp"
#include "output/png.hpp"
#include "sample_dumps.hpp"

namespace {

using zelv::ScreenKind;

// A thumbnail's scaling of the export's picture; the argument: the size fitted to (100: no even
// ratio). Each round copies the picture back first (a few microseconds), as the fit replaces it.
void BM_Fit(benchmark::State& state, ScreenKind kind, const std::string& name) {
  const auto bytes = kind == ScreenKind::screen12 ? zelv::samples::screen12_photo(2)
                                                  : zelv::samples::screen8_photo(1);
  const auto buffer = zelv::bench::loaded(name, bytes);
  zelv::output::PngImage picture;
  zelv::bench::make_export_picture(kind, *buffer, picture);
  zelv::output::PngImage image;
  for (auto _ : state) {
    image = picture;
    zelv::output::fit_picture(image, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(image.rows.data());
  }
}

BENCHMARK_CAPTURE(BM_Fit, screen7, ScreenKind::screen7, "NOISE.SC7")
    ->Arg(100)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fit, screen8, ScreenKind::screen8, "PHOTO.SC8")
    ->Arg(100)
    ->Arg(128)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Fit, screen12, ScreenKind::screen12, "PHOTO.SCC")
    ->Arg(128)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.hpp"
#include "output/png.hpp"
#include "sample_dumps.hpp"

namespace {

using zelv::ScreenKind;

// One export of a picture as a worker makes it: the picture from the loaded dump, then the PNG
// by the encoder kept from the last one. The palette kinds take the SCREEN 8 photograph's bytes,
// as noisy as 16 colours get, the hard case for deflate. The argument: the libdeflate level.
void BM_Export(benchmark::State& state, ScreenKind kind, const std::string& name) {
  const auto bytes = kind == ScreenKind::screen12 ? zelv::samples::screen12_photo(2)
                                                  : zelv::samples::screen8_photo(1);
  const auto buffer = zelv::bench::loaded(name, bytes);
  zelv::output::PngEncoder encoder(static_cast<int>(state.range(0)));
  zelv::output::PngImage image;
  std::size_t written = 0;
  for (auto _ : state) {
    zelv::bench::make_export_picture(kind, *buffer, image);
    written = encoder.encode(image).size();
    benchmark::DoNotOptimize(written);
  }
  state.counters["png_bytes"] = static_cast<double>(written);
}

// The pictures of a generated collection, flat drawings and photographs, at each level.
void BM_ExportSample(benchmark::State& state, ScreenKind kind, const std::string& name,
                     zelv::samples::Bytes (*sample)()) {
  const auto buffer = zelv::bench::loaded(name, sample());
  zelv::output::PngEncoder encoder(static_cast<int>(state.range(0)));
  zelv::output::PngImage image;
  std::size_t written = 0;
  for (auto _ : state) {
    zelv::bench::make_export_picture(kind, *buffer, image);
    written = encoder.encode(image).size();
    benchmark::DoNotOptimize(written);
  }
  state.counters["png_bytes"] = static_cast<double>(written);
}

zelv::samples::Bytes photo8() { return zelv::samples::screen8_photo(3); }
zelv::samples::Bytes photo12() { return zelv::samples::screen12_photo(4); }

BENCHMARK_CAPTURE(BM_Export, screen5, ScreenKind::screen5, "NOISE.SC5")
    ->DenseRange(1, 4)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Export, screen7, ScreenKind::screen7, "NOISE.SC7")
    ->DenseRange(1, 4)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Export, screen8, ScreenKind::screen8, "PHOTO.SC8")
    ->DenseRange(1, 4)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Export, screen12, ScreenKind::screen12, "PHOTO.SCC")
    ->DenseRange(1, 4)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExportSample, screen5_bars, ScreenKind::screen5, "BARS.SC5",
                  zelv::samples::screen5_colour_bars)
    ->DenseRange(1, 6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExportSample, screen7_card, ScreenKind::screen7, "CARD.SC7",
                  zelv::samples::screen7_test_card)
    ->DenseRange(1, 6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExportSample, screen8_gradient, ScreenKind::screen8, "GRADIENT.SC8",
                  zelv::samples::screen8_gradient)
    ->DenseRange(1, 6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExportSample, screen8_photo, ScreenKind::screen8, "PHOTO.SC8", photo8)
    ->DenseRange(1, 6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExportSample, screen12_wheel, ScreenKind::screen12, "WHEEL.SCC",
                  zelv::samples::screen12_colour_wheel)
    ->DenseRange(1, 6)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExportSample, screen12_photo, ScreenKind::screen12, "PHOTO.SCC", photo12)
    ->DenseRange(1, 6)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

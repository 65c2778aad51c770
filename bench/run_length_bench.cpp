#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

#include "bench_support.hpp"
#include "entry/read_dump.hpp"
#include "format/run_length.hpp"
#include "sample_dumps.hpp"

namespace {

// The photograph hardly packs: almost every byte a literal, the longest stream to walk. The
// gradient is nearly all runs.
const zelv::samples::Bytes& packed(int which) {
  static const zelv::samples::Bytes photo =
      zelv::samples::run_length_packed(zelv::samples::screen8_photo(1));
  static const zelv::samples::Bytes gradient =
      zelv::samples::run_length_packed(zelv::samples::screen8_gradient());
  return which == 0 ? photo : gradient;
}

void BM_UnpackRunLength(benchmark::State& state) {
  const zelv::samples::Bytes& file = packed(static_cast<int>(state.range(0)));
  auto buffer = std::make_unique<zelv::ImageBuffer>();
  for (auto _ : state) {
    zelv::unpack_run_length_file(file, *buffer);
    benchmark::DoNotOptimize(buffer->data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UnpackRunLength)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every bitmap kind's packed sample into the buffer; SCREEN 5 and 7 streams reach their tables.
void BM_UnpackEveryKind(benchmark::State& state) {
  using zelv::samples::run_length_packed;
  static const std::pair<zelv::ScreenKind, zelv::samples::Bytes> files[] = {
      {zelv::ScreenKind::screen5, run_length_packed(zelv::samples::screen5_colour_bars())},
      {zelv::ScreenKind::screen6, run_length_packed(zelv::samples::screen6_bands())},
      {zelv::ScreenKind::screen7, run_length_packed(zelv::samples::screen7_test_card(), true)},
      {zelv::ScreenKind::screen10, run_length_packed(zelv::samples::screen10_framed_wheel())},
      {zelv::ScreenKind::screen12, run_length_packed(zelv::samples::screen12_photo(2))}};
  const auto& [kind, file] = files[state.range(0)];
  auto buffer = std::make_unique<zelv::ImageBuffer>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(zelv::place_dump(file, kind, *buffer));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UnpackEveryKind)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// From the file, as the viewer loads it: the read, the length test and the unpacking.
void BM_LoadRunLengthFile(benchmark::State& state) {
  const std::string path =
      zelv::bench::write_sample("PACKED.SC8", packed(static_cast<int>(state.range(0))));
  auto buffer = std::make_unique<zelv::ImageBuffer>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zelv::entry::load_dump(path, *buffer, zelv::ScreenKind::screen8).bytes);
  }
}
BENCHMARK(BM_LoadRunLengthFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

#include "hosts/terminal/terminal_picture.hpp"

namespace {

using zelv::screen::kScreenHeight;
using zelv::screen::kScreenWidth;
using zelv::screen::ScreenModel;

// Flat bars, as SCREEN 5 and 7 pictures mostly are, or a fine 16-colour grain, as a dithered
// SCREEN 8 or 12 picture is: the cheap and the dear case for every encoder.
ScreenModel bench_screen(bool grain) {
  ScreenModel screen;
  for (int i = 0; i < 16; ++i)
    screen.palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(15 - i),
                         static_cast<std::uint8_t>((i * 7) & 15)};
  std::uint32_t state = 12345;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      const int index = grain ? (x / 40 + static_cast<int>(state >> 29)) & 15 : x / 40;
      screen.pixels[static_cast<std::size_t>(y) * kScreenWidth + x] =
          static_cast<std::uint8_t>(index);
    }
  }
  return screen;
}

// One picture in the form `term` gets, on a terminal of `columns` x `rows` cells of 10x20
// pixels; the largest reports no pixels, as many terminals over SSH do.
void BM_TerminalPicture(benchmark::State& state, std::string term, const char* colourterm) {
  std::string term_entry = "TERM=" + term;
  std::string colour_entry = std::string("COLORTERM=") + colourterm;
  char* envp[] = {term_entry.data(), *colourterm ? colour_entry.data() : nullptr, nullptr};
  zelv::hosts::TerminalPicture picture(envp);
  const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  const ScreenModel screen = bench_screen(state.range(2) != 0);
  const bool reported = columns <= 200;
  const auto layout = zelv::hosts::picture_layout(
      {columns, rows, reported ? columns * 10 : 0, reported ? rows * 20 : 0}, picture.form());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string printed = picture.render(screen, layout);
    bytes = printed.size();
    benchmark::DoNotOptimize(printed.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(std::string(zelv::hosts::picture_form_name(picture.form())));
}

void terminal_sizes(benchmark::internal::Benchmark* bench) {
  for (int grain : {0, 1})
    for (auto [columns, rows] : {std::pair{100, 30}, {200, 60}, {1000, 1000}})
      bench->Args({columns, rows, grain});
  bench->ArgNames({"columns", "rows", "grain"})->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_TerminalPicture, kitty, "xterm-kitty", "")->Apply(terminal_sizes);
BENCHMARK_CAPTURE(BM_TerminalPicture, sixel, "foot", "")->Apply(terminal_sizes);
BENCHMARK_CAPTURE(BM_TerminalPicture, truecolor, "tmux-256color", "truecolor")
    ->Apply(terminal_sizes);
BENCHMARK_CAPTURE(BM_TerminalPicture, colours256, "tmux-256color", "")->Apply(terminal_sizes);
BENCHMARK_CAPTURE(BM_TerminalPicture, colours16, "linux", "")->Apply(terminal_sizes);

// The iTerm2 form is the kitty form's PNG in one sequence: chosen from TERM_PROGRAM.
void BM_ItermPicture(benchmark::State& state) {
  char term[] = "TERM=xterm-256color", program[] = "TERM_PROGRAM=iTerm.app";
  char* envp[] = {term, program, nullptr};
  zelv::hosts::TerminalPicture picture(envp);
  const ScreenModel screen = bench_screen(state.range(2) != 0);
  const auto layout = zelv::hosts::picture_layout(
      {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0, 0}, picture.form());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string printed = picture.render(screen, layout);
    bytes = printed.size();
    benchmark::DoNotOptimize(printed.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ItermPicture)->Apply(terminal_sizes);

}  // namespace

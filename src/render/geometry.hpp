#pragma once

#include "format/dump.hpp"
#include "screen/display.hpp"

// Where a source line and a source pixel land on the 640x400 screen, for all four kinds.
namespace zelv::render {

inline constexpr int kSpaceKey = 0x20;

// Row rule: a line is drawn on rows y and y + 1; with vertical correction every line n with
// n % 8 == 0 gives up its lower row to the next line, so 8 lines take 15 rows.
inline constexpr int next_row(int y, int line, bool fix_y_ratio) {
  return y + 2 - ((fix_y_ratio && line % 8 == 0) ? 1 : 0);
}

// An interlaced pair: 424 lines, one row each; with vertical correction every line n with
// n % 16 == 0 is drawn over by the next, so 16 lines take 15 rows.
inline constexpr int kInterlacedLines = 424;
inline constexpr int next_interlaced_row(int y, int line, bool fix_y_ratio) {
  return y + ((fix_y_ratio && line % 16 == 0) ? 0 : 1);
}

// SCREEN 5 starts at column 32 without horizontal correction, the 512- and 256-wide kinds at 64.
inline constexpr int start_column(ScreenKind kind, bool fix_x_ratio) {
  return fix_x_ratio ? 0 : facts_of(kind).start_column;
}

// SCREEN 8 and 12: even source pixels 3 columns wide with horizontal correction, others 2.
inline constexpr int column_width_256(int k, bool fix_x_ratio) {
  return (fix_x_ratio && k % 2 == 0) ? 3 : 2;
}

// Output column of source pixel k of a SCREEN 8 or 12 line.
inline constexpr int column_of_256(int k, bool fix_x_ratio) {
  return fix_x_ratio ? k / 2 * 5 + (k % 2) * 3 : 64 + 2 * k;
}

// The poll after every source line: one character at most; true when it was a space.
inline bool space_pressed(screen::Display& display) {
  return display.key_waiting() != 0 && display.read_key() == kSpaceKey;
}

}  // namespace zelv::render

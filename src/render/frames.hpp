#pragma once

#include <cstdint>

#include "format/dump.hpp"
#include "render/geometry.hpp"

// Where a renderer takes line n of its picture from and how many rows that line is high: one page
// on two rows a line, or an interlaced pair, page 0 on even lines and page 1 on odd ones, a row
// each. Chosen once a picture, as a template argument.
namespace zelv::render {

struct SinglePage {
  static constexpr int kRows = 2;
  const std::uint8_t* vram;
  int lines;
  int bytes_per_line;

  SinglePage(const ImageBuffer& buffer, ScreenKind kind)
      : vram(buffer.data() + kBsaveHeaderSize),
        lines(layout_of(kind).lines_drawn),
        bytes_per_line(layout_of(kind).bytes_per_line) {}
  const std::uint8_t* line(int n) const { return vram + n * bytes_per_line; }
  static constexpr int next(int y, int n, bool fix_y_ratio) { return next_row(y, n, fix_y_ratio); }
};

struct InterlacedPages {
  static constexpr int kRows = 1;
  static constexpr int lines = kInterlacedLines;
  const std::uint8_t* vram[2];
  int bytes_per_line;

  InterlacedPages(const ImageBuffer& page0, const ImageBuffer& page1, ScreenKind kind)
      : vram{page0.data() + kBsaveHeaderSize, page1.data() + kBsaveHeaderSize},
        bytes_per_line(layout_of(kind).bytes_per_line) {}
  const std::uint8_t* line(int n) const { return vram[n & 1] + (n >> 1) * bytes_per_line; }
  static constexpr int next(int y, int n, bool fix_y_ratio) {
    return next_interlaced_row(y, n, fix_y_ratio);
  }
};

}  // namespace zelv::render

#include <algorithm>
#include <array>
#include <cstdint>

#include "render/frames.hpp"
#include "render/geometry.hpp"
#include "render/pattern_mode.hpp"
#include "render/render.hpp"

// The palette kinds (SCREEN 5, 6 and 7, and SCREEN 2 with its patterns) draw every byte as two
// overlapping rectangles, each drawn over the last. The loops below write only what stays visible
// of them, straight into the screen rows: the same screen, without painting most columns two or
// three times.
namespace zelv::render {
namespace {

using screen::kScreenHeight;
using screen::kScreenWidth;

constexpr std::uint8_t high_nibble(std::uint8_t b) { return static_cast<std::uint8_t>(b >> 4); }
constexpr std::uint8_t low_nibble(std::uint8_t b) { return static_cast<std::uint8_t>(b & 0x0F); }

// Columns that one line covers, end exclusive; the rest of the row keeps what it held.
struct Span {
  int first;
  int end;
};

// SCREEN 5, corrected: 2 columns for the left pixel of each byte, 3 for the right; 640 in all.
// Uncorrected: 2 columns each from column 32, the last pixel 4 wide as nothing covers it.
template <bool FixX>
Span draw_line5(const std::uint8_t* src, std::uint8_t* out) {
  constexpr int kBytes = 128;
  if constexpr (FixX) {
    for (int k = 0; k < kBytes; ++k, out += 5) {
      const std::uint8_t hi = high_nibble(src[k]), lo = low_nibble(src[k]);
      out[0] = hi;
      out[1] = hi;
      out[2] = lo;
      out[3] = lo;
      out[4] = lo;
    }
    return {0, kScreenWidth};
  } else {
    constexpr int kStart = start_column(ScreenKind::screen5, false);
    out += kStart;
    for (int k = 0; k < kBytes; ++k, out += 4) {
      const std::uint8_t hi = high_nibble(src[k]), lo = low_nibble(src[k]);
      out[0] = hi;
      out[1] = hi;
      out[2] = lo;
      out[3] = lo;
    }
    out[0] = out[1] = low_nibble(src[kBytes - 1]);
    return {kStart, kStart + 4 * kBytes + 2};
  }
}

// SCREEN 7, corrected: every two bytes take 5 columns, their pixels 1, 2, 1 and 1 wide.
// Uncorrected: 1 column each from column 64, the last pixel 3 wide.
template <bool FixX>
Span draw_line7(const std::uint8_t* src, std::uint8_t* out) {
  constexpr int kBytes = 256;
  if constexpr (FixX) {
    for (int k = 0; k < kBytes; k += 2, out += 5) {
      const std::uint8_t even = src[k], odd = src[k + 1];
      out[0] = high_nibble(even);
      out[1] = low_nibble(even);
      out[2] = low_nibble(even);
      out[3] = high_nibble(odd);
      out[4] = low_nibble(odd);
    }
    return {0, kScreenWidth};
  } else {
    constexpr int kStart = start_column(ScreenKind::screen7, false);
    out += kStart;
    for (int k = 0; k < kBytes; ++k, out += 2) {
      out[0] = high_nibble(src[k]);
      out[1] = low_nibble(src[k]);
    }
    out[0] = out[1] = low_nibble(src[kBytes - 1]);
    return {kStart, kStart + 2 * kBytes + 2};
  }
}

// SCREEN 6, straight from its bytes: what SCREEN 7 draws of the two bytes holding the same four
// pixels. Corrected, the four take 1, 2, 1 and 1 columns; uncorrected, one each from column 64,
// the last 3 wide.
template <bool FixX>
Span draw_line6(const std::uint8_t* src, std::uint8_t* out) {
  constexpr int kBytes = 128;
  const auto pixel = [](unsigned b, int i) {
    return static_cast<std::uint8_t>(b >> (6 - 2 * i) & 3);
  };
  if constexpr (FixX) {
    for (int k = 0; k < kBytes; ++k, out += 5) {
      const unsigned b = src[k];
      out[0] = pixel(b, 0);
      out[1] = out[2] = pixel(b, 1);
      out[3] = pixel(b, 2);
      out[4] = pixel(b, 3);
    }
    return {0, kScreenWidth};
  } else {
    constexpr int kStart = start_column(ScreenKind::screen6, false);
    out += kStart;
    for (int k = 0; k < kBytes; ++k, out += 4) {
      const unsigned b = src[k];
      for (int i = 0; i < 4; ++i) out[i] = pixel(b, i);
    }
    out[0] = out[1] = static_cast<std::uint8_t>(src[kBytes - 1] & 3);
    return {kStart, kStart + 4 * kBytes + 2};
  }
}

// SCREEN 2, straight from the tables: what SCREEN 5 draws of the line of the same indices. Each
// 8-pixel cell covers 20 columns corrected (pairs of 2 + 3), 16 uncorrected; a mask of its
// columns per pattern byte picks the foreground or the background colour for each.
template <bool FixX>
constexpr int kCellColumns = FixX ? 20 : 16;

template <bool FixX>
constexpr std::array<std::array<std::uint8_t, kCellColumns<FixX>>, 256> kCellMasks = [] {
  std::array<std::array<std::uint8_t, kCellColumns<FixX>>, 256> masks{};
  for (unsigned p = 0; p < 256; ++p) {
    for (int c = 0; c < kCellColumns<FixX>; ++c) {
      const int pixel = FixX ? c / 5 * 2 + (c % 5 >= 2 ? 1 : 0) : c / 2;
      masks[p][static_cast<std::size_t>(c)] = (p >> (7 - pixel) & 1) ? 0xFF : 0x00;
    }
  }
  return masks;
}();

// The cell of line y at column c: the buffer offsets of its pattern row and colour row.
constexpr int cell_row(const std::uint8_t* vram, int y, int c) {
  return y / 64 * kPatternBank + vram[kNameTable + y / 8 * 32 + c] * 8 + y % 8;
}

// The index of the line's last pixel: the colour its rectangles leave selected.
std::uint8_t last_pixel2(const std::uint8_t* vram, int y) {
  const int at = cell_row(vram, y, 31);
  const unsigned colour = vram[kColourTable + at];
  return static_cast<std::uint8_t>((vram[at] & 1) ? colour >> 4 : colour & 0x0F);
}

template <bool FixX>
Span draw_line2(const std::uint8_t* vram, int y, std::uint8_t* out) {
  constexpr int kColumns = kCellColumns<FixX>;
  const int first = start_column(ScreenKind::screen2, FixX);
  out += first;
  for (int c = 0; c < 32; ++c, out += kColumns) {
    const int at = cell_row(vram, y, c);
    const unsigned pattern = vram[at], colour = vram[kColourTable + at];
    const auto fg = static_cast<std::uint8_t>(colour >> 4);
    const auto bg = static_cast<std::uint8_t>(colour & 0x0F);
    const auto& mask = kCellMasks<FixX>[pattern];
    for (int i = 0; i < kColumns; ++i) {
      out[i] = static_cast<std::uint8_t>((fg & mask[static_cast<std::size_t>(i)]) |
                                         (bg & ~mask[static_cast<std::size_t>(i)]));
    }
  }
  if constexpr (FixX) {
    return {0, kScreenWidth};
  } else {
    out[0] = out[1] = last_pixel2(vram, y);
    return {first, first + 32 * kColumns + 2};
  }
}

template <ScreenKind Kind, bool FixX, class Frame>
void draw_line(const Frame& frame, int line, const std::uint8_t* drawn, int y,
               screen::Display& display) {
  if (y >= kScreenHeight) return;
  std::uint8_t* upper = display.row(y);
  Span span;
  if constexpr (Kind == ScreenKind::screen5 || Kind == ScreenKind::screen3) {
    span = draw_line5<FixX>(drawn, upper);
  } else if constexpr (Kind == ScreenKind::screen2) {
    span = draw_line2<FixX>(frame.vram, line, upper);
  } else if constexpr (Kind == ScreenKind::screen7) {
    span = draw_line7<FixX>(drawn, upper);
  } else {
    span = draw_line6<FixX>(drawn, upper);
  }
  if (Frame::kRows == 2 && y + 1 < kScreenHeight) {
    std::copy(upper + span.first, upper + span.end, display.row(y + 1) + span.first);
  }
}

// SCREEN 2, 3 and 6 are drawn as the SCREEN 5 and 7 lines holding the same indices. A pair's line
// that the next one draws over wholly (its row stays under vertical correction) is drawn only when
// a space leaves it the last.
template <ScreenKind Kind, bool FixX, class Frame>
void render_palette_kind(const Frame& frame, bool fix_y_ratio, screen::Display& display) {
  constexpr int kLastByte = layout_of(Kind).bytes_per_line - 1;
  for (int line = 0, y = 0; line < frame.lines; ++line) {
    const std::uint8_t* drawn = frame.line(line);
    alignas(16) std::uint8_t blocks[128];
    if constexpr (Kind == ScreenKind::screen3) {
      block_line(frame.vram, line, blocks);
      drawn = blocks;
    }
    const int next = Frame::next(y, line, fix_y_ratio);
    const bool drawn_over = Frame::kRows == 1 && next == y;
    if (!drawn_over) draw_line<Kind, FixX>(frame, line, drawn, y, display);
    // The rectangles leave the line's last colour selected.
    if constexpr (Kind == ScreenKind::screen2) {
      display.set_color(last_pixel2(frame.vram, line));
    } else if constexpr (Kind == ScreenKind::screen6) {
      display.set_color(drawn[kLastByte] & 3);
    } else if constexpr (Kind == ScreenKind::screen3) {
      display.set_color(low_nibble(drawn[127]));
    } else {
      display.set_color(low_nibble(drawn[kLastByte]));
    }
    if (space_pressed(display)) {
      if (drawn_over) draw_line<Kind, FixX>(frame, line, drawn, y, display);
      return;
    }
    y = next;
  }
}

template <ScreenKind Kind, class Frame>
void render_palette_kind(const Frame& frame, const ViewSettings& settings,
                         screen::Display& display) {
  const bool fix_y = settings.fix_y_ratio;
  if (settings.fix_x_ratio) {
    render_palette_kind<Kind, true>(frame, fix_y, display);
  } else {
    render_palette_kind<Kind, false>(frame, fix_y, display);
  }
}

template <ScreenKind Kind>
void render_page(const ImageBuffer& buffer, const ViewSettings& settings,
                 screen::Display& display) {
  render_palette_kind<Kind>(SinglePage(buffer, Kind), settings, display);
}

}  // namespace

void render_screen5(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette&,
                    CarryState&, screen::Display& display) {
  render_page<ScreenKind::screen5>(buffer, settings, display);
}

void render_screen7(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette&,
                    CarryState&, screen::Display& display) {
  render_page<ScreenKind::screen7>(buffer, settings, display);
}

void render_screen2(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette&,
                    CarryState&, screen::Display& display) {
  render_page<ScreenKind::screen2>(buffer, settings, display);
}

void render_screen6(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette&,
                    CarryState&, screen::Display& display) {
  render_page<ScreenKind::screen6>(buffer, settings, display);
}

void render_screen3(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette&,
                    CarryState&, screen::Display& display) {
  render_page<ScreenKind::screen3>(buffer, settings, display);
}

void render_screen5(const PagePair& pages, const ViewSettings& settings, const MsxPalette&,
                    CarryState&, screen::Display& display) {
  render_palette_kind<ScreenKind::screen5>(
      InterlacedPages(pages.page0, pages.page1, ScreenKind::screen5), settings, display);
}

void render_screen6(const PagePair& pages, const ViewSettings& settings, const MsxPalette&,
                    CarryState&, screen::Display& display) {
  render_palette_kind<ScreenKind::screen6>(
      InterlacedPages(pages.page0, pages.page1, ScreenKind::screen6), settings, display);
}

void render_screen7(const PagePair& pages, const ViewSettings& settings, const MsxPalette&,
                    CarryState&, screen::Display& display) {
  render_palette_kind<ScreenKind::screen7>(
      InterlacedPages(pages.page0, pages.page1, ScreenKind::screen7), settings, display);
}

}  // namespace zelv::render

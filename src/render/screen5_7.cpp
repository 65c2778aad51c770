#include <algorithm>
#include <cstdint>

#include "render/geometry.hpp"
#include "render/render.hpp"

// The palette kinds draw every byte as two overlapping rectangles, each drawn over the last. The
// loops below write only what stays visible of them, straight into the screen rows: the same
// screen, without painting most columns two or three times.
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

template <ScreenKind Kind, bool FixX>
void render_palette_kind(const ImageBuffer& buffer, bool fix_y_ratio, screen::Display& display) {
  constexpr ScreenLayout layout = layout_of(Kind);
  const std::uint8_t* src = buffer.data() + kBsaveHeaderSize;
  int y = 0;
  for (int line = 0; line < layout.lines_drawn; ++line, src += layout.bytes_per_line) {
    if (y < kScreenHeight) {
      std::uint8_t* upper = display.row(y);
      const Span span =
          Kind == ScreenKind::screen5 ? draw_line5<FixX>(src, upper) : draw_line7<FixX>(src, upper);
      if (y + 1 < kScreenHeight) {
        std::copy(upper + span.first, upper + span.end, display.row(y + 1) + span.first);
      }
    }
    // The rectangles leave the line's last colour selected.
    display.set_color(low_nibble(src[layout.bytes_per_line - 1]));
    y = next_row(y, line, fix_y_ratio);
    if (space_pressed(display)) return;
  }
}

template <ScreenKind Kind>
void render_palette_kind(const ImageBuffer& buffer, const ViewSettings& settings,
                         screen::Display& display) {
  const bool fix_y = settings.fix_y_ratio;
  if (settings.fix_x_ratio) {
    render_palette_kind<Kind, true>(buffer, fix_y, display);
  } else {
    render_palette_kind<Kind, false>(buffer, fix_y, display);
  }
}

}  // namespace

void render_screen5(const ImageBuffer& buffer, const ViewSettings& settings,
                    screen::Display& display) {
  render_palette_kind<ScreenKind::screen5>(buffer, settings, display);
}

void render_screen7(const ImageBuffer& buffer, const ViewSettings& settings,
                    screen::Display& display) {
  render_palette_kind<ScreenKind::screen7>(buffer, settings, display);
}

}  // namespace zelv::render

#pragma once

// The SCREEN 8, 10 and 12 renderers written out straight, one reduce_and_plot per output
// pixel in call order, with the plainly stated decoding: what the line-at-a-time renderers must
// match.

#include <cstdint>

#include "format/colour.hpp"
#include "format/dump.hpp"
#include "format/settings.hpp"
#include "render/decode.hpp"
#include "render/reduce.hpp"
#include "screen/display.hpp"

namespace zelv::testing {

// SCREEN 10: a byte with bit 3 set is entry byte >> 4 of `palette`, 3-bit levels made 5-bit.
inline render::Levels reference_levels(ScreenKind kind, const ImageBuffer& buffer, int line,
                                       int column, const MsxPalette& palette = {}) {
  const std::uint8_t* bytes = buffer.data() + 7 + 256 * line;
  if (kind == ScreenKind::screen8) return render::screen8_levels(bytes[column]);
  if (kind == ScreenKind::screen10 && (bytes[column] & 8) != 0) {
    const MsxColour& entry = palette[bytes[column] >> 4];
    const auto five = [](int v) { return static_cast<std::int16_t>(v * 4 + v / 2); };
    return {five(entry.red), five(entry.green), five(entry.blue)};
  }
  return render::screen12_levels(bytes + column / 4 * 4, column % 4);
}

// plot(levels, x, y) for every output pixel, in order; the key poll after every line.
template <class Plot>
void reference_walk(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
                    screen::Display& display, Plot plot, const MsxPalette& palette = {}) {
  int y = 0;
  for (int n = 0; n < 212; ++n) {
    int x = settings.fix_x_ratio ? 0 : 64;
    for (int k = 0; k < 256; ++k) {
      const render::Levels levels = reference_levels(kind, buffer, n, k, palette);
      const int w = (settings.fix_x_ratio && k % 2 == 0) ? 3 : 2;
      for (int c = x; c < x + w; ++c) {
        plot(levels, c, y);
        plot(levels, c, y + 1);
      }
      x += w;
    }
    y += 2;
    if (settings.fix_y_ratio && n % 8 == 0) y -= 1;
    if (display.key_waiting() && display.read_key() == 0x20) return;
  }
}

inline void reference_render(ScreenKind kind, const ImageBuffer& buffer,
                             const ViewSettings& settings, render::CarryState& carry,
                             screen::Display& display, const MsxPalette& palette = {}) {
  reference_walk(
      kind, buffer, settings, display,
      [&](const render::Levels& v, int x, int y) {
        render::reduce_and_plot(v.red, v.green, v.blue, static_cast<std::int16_t>(x),
                                static_cast<std::int16_t>(y), settings, carry, display);
      },
      palette);
}

// An interlaced pair the same way: 424 lines, page n % 2's line n / 2, each on one row; the row
// stays where it was after every 16th line when the vertical correction is on.
template <class Plot>
void reference_walk_interlaced(ScreenKind kind, const ImageBuffer& page0, const ImageBuffer& page1,
                               const ViewSettings& settings, screen::Display& display, Plot plot,
                               const MsxPalette& palette = {}) {
  int y = 0;
  for (int n = 0; n < 424; ++n) {
    const ImageBuffer& page = n % 2 == 0 ? page0 : page1;
    int x = settings.fix_x_ratio ? 0 : 64;
    for (int k = 0; k < 256; ++k) {
      const render::Levels levels = reference_levels(kind, page, n / 2, k, palette);
      const int w = (settings.fix_x_ratio && k % 2 == 0) ? 3 : 2;
      for (int c = x; c < x + w; ++c) plot(levels, c, y);
      x += w;
    }
    if (!(settings.fix_y_ratio && n % 16 == 0)) y += 1;
    if (display.key_waiting() && display.read_key() == 0x20) return;
  }
}

inline void reference_render_interlaced(ScreenKind kind, const ImageBuffer& page0,
                                        const ImageBuffer& page1, const ViewSettings& settings,
                                        render::CarryState& carry, screen::Display& display,
                                        const MsxPalette& palette = {}) {
  reference_walk_interlaced(
      kind, page0, page1, settings, display,
      [&](const render::Levels& v, int x, int y) {
        render::reduce_and_plot(v.red, v.green, v.blue, static_cast<std::int16_t>(x),
                                static_cast<std::int16_t>(y), settings, carry, display);
      },
      palette);
}

}  // namespace zelv::testing

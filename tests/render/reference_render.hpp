#pragma once

// The SCREEN 8 and SCREEN 12 renderers written out straight, one reduce_and_plot per output
// pixel in call order, with their own decoding: what the line-at-a-time renderers must match.

#include <cstdint>

#include "format/dump.hpp"
#include "format/settings.hpp"
#include "render/decode.hpp"
#include "render/reduce.hpp"
#include "screen/display.hpp"

namespace zelv::testing {

inline render::Levels reference_levels(ScreenKind kind, const ImageBuffer& buffer, int line,
                                       int column) {
  const std::uint8_t* bytes = buffer.data() + 7 + 256 * line;
  const int byte = bytes[column];
  if (kind == ScreenKind::screen8) {
    const int r = (byte >> 2) & 7, g = (byte >> 5) & 7, b = byte & 3;
    return {static_cast<std::int16_t>(4 * r + r / 2), static_cast<std::int16_t>(4 * g + g / 2),
            static_cast<std::int16_t>(10 * b + (2 * b) / 6)};
  }
  const std::uint8_t* group = bytes + column / 4 * 4;
  int k = (group[0] & 7) + 8 * (group[1] & 7);
  int j = (group[2] & 7) + 8 * (group[3] & 7);
  if (k > 31) k -= 64;
  if (j > 31) j -= 64;
  const int y = byte >> 3;
  int levels[3] = {y + j, y + k, (5 * y - 2 * j - k) / 4};
  for (int& v : levels) v = v > 31 ? 31 : v < 0 ? 0 : v;
  return {static_cast<std::int16_t>(levels[0]), static_cast<std::int16_t>(levels[1]),
          static_cast<std::int16_t>(levels[2])};
}

// plot(levels, x, y) for every output pixel, in order; the key poll after every line.
template <class Plot>
void reference_walk(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
                    screen::Display& display, Plot plot) {
  int y = 0;
  for (int n = 0; n < 212; ++n) {
    int x = settings.fix_x_ratio ? 0 : 64;
    for (int k = 0; k < 256; ++k) {
      const render::Levels levels = reference_levels(kind, buffer, n, k);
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
                             screen::Display& display) {
  reference_walk(kind, buffer, settings, display, [&](const render::Levels& v, int x, int y) {
    render::reduce_and_plot(v.red, v.green, v.blue, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), settings, carry, display);
  });
}

}  // namespace zelv::testing

#pragma once

#include <array>
#include <cstdint>

#include "format/settings.hpp"
#include "render/levels.hpp"
#include "screen/display.hpp"

namespace zelv::render {

// The carried-error accumulators: one set for the whole run, never reset.
struct CarryState {
  std::int16_t carry_red = 0;
  std::int16_t carry_green = 0;
  std::int16_t carry_blue = 0;
  friend bool operator==(const CarryState&, const CarryState&) = default;
};

// Ordered-dither thresholds, row y mod 8, column x mod 8; a level L < 63 passes in L cells.
// clang-format off
inline constexpr std::array<std::int16_t, 64> DitherMatrix = {
    -31,   0, -20,  12, -29,   3, -17,  15,
     16, -16,  28,  -4,  19, -13,  31,  -1,
    -24,   8, -28,   4, -21,  11, -25,   7,
     24,  -8,  20, -12,  27,  -5,  23,  -9,
    -30,   2, -18,  14, -31,   1, -19,  13,
     18, -14,  30,  -2,  17, -15,  29,  -3,
    -22,  10, -26,   6, -23,   9, -27,   5,
     26,  -6,  22, -10,  25,  -7,  21, -11};
// clang-format on

inline constexpr std::int16_t dither_threshold(int x, int y) {
  return DitherMatrix[static_cast<std::size_t>((x & 7) + 8 * (y & 7))];
}

enum class Method { ordered_dither, carried_error, plain_grey, dithered_grey };

// A grey mode wins over error_carry.
inline constexpr Method method_of(const ViewSettings& settings) {
  if (settings.mono_mode == MonoMode::plain_grey) return Method::plain_grey;
  if (settings.mono_mode == MonoMode::dithered_grey) return Method::dithered_grey;
  if (settings.error_carry) return Method::carried_error;
  return Method::ordered_dither;
}

// The curve applies only to the colour methods.
inline constexpr bool curve_applies(const ViewSettings& settings) {
  return settings.use_level_curve && settings.mono_mode == MonoMode::off;
}

// Chooses the palette index of one output pixel of 5-bit levels at (x, y) and plots it.
// The renderers draw whole lines at once; this per-pixel form is the definition they match.
void reduce_and_plot(std::int16_t red, std::int16_t green, std::int16_t blue, std::int16_t x,
                     std::int16_t y, const ViewSettings& settings, CarryState& carry,
                     screen::Display& display);

}  // namespace zelv::render

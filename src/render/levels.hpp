#pragma once

#include <array>
#include <concepts>
#include <cstdint>

// A 5-bit level becomes a 6-bit one in one of two ways. Each way is stated as a reference, which
// the per-pixel reduction uses, and in a byte form the line renderers use, which stays within
// 8 bits so that a line of levels expands in vector registers.
namespace zelv::render {

// 6-bit level of a 5-bit level in the colour methods: darker than linear below the top.
inline constexpr std::array<std::int16_t, 32> LevelCurve = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
    17, 20, 23, 26, 29, 32, 35, 38, 42, 45, 48, 51, 54, 57, 60, 63};

// The straight expansion, which the grey methods always use: 2v, and 63 for 31.
inline constexpr std::int16_t linear_level(int v) {
  return static_cast<std::int16_t>(2 * v + v / 31);
}

template <std::integral T>
inline constexpr T expand_linear(T v) {
  return static_cast<T>(2 * v + (v == 31 ? 1 : 0));
}

// The curve in closed form: v up to 15, then three steps a level, plus one from 24 on.
template <std::integral T>
inline constexpr T expand_curve(T v) {
  const auto twice = static_cast<T>(2 * v);
  return static_cast<T>(v + (twice > 31 ? twice - 31 : 0) + (v >= 24 ? 1 : 0));
}

template <bool Curve, std::integral T>
inline constexpr T expand_level(T v) {
  return Curve ? expand_curve(v) : expand_linear(v);
}

namespace detail {
template <class T>
inline constexpr bool expansions_hold() {
  for (int v = 0; v < 32; ++v) {
    const auto t = static_cast<T>(v);
    if (expand_linear(t) != linear_level(v)) return false;
    if (expand_curve(t) != LevelCurve[static_cast<std::size_t>(v)]) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::expansions_hold<std::uint8_t>() && detail::expansions_hold<int>());

}  // namespace zelv::render

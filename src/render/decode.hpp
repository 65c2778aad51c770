#pragma once

#include <cstdint>

// SCREEN 8 and SCREEN 12 bytes as 5-bit red, green and blue levels.
namespace zelv::render {

struct Levels {
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;
  friend bool operator==(const Levels&, const Levels&) = default;
};

// GGGRRRBB; a 3-bit field v becomes 4v + v/2, the 2-bit blue 10b, plus 1 for 3.
inline constexpr Levels screen8_levels(std::uint8_t byte) {
  const int r = (byte >> 2) & 7, g = byte >> 5, b = byte & 3;
  return {static_cast<std::int16_t>(4 * r + r / 2), static_cast<std::int16_t>(4 * g + g / 2),
          static_cast<std::int16_t>(10 * b + 2 * b / 6)};
}

// The colour difference that the four pixels of a SCREEN 12 group share.
struct ColourDifference {
  std::int16_t j = 0;
  std::int16_t k = 0;
};

// 6-bit two's complement.
inline constexpr std::int16_t signed6(int u) {
  return static_cast<std::int16_t>(u > 31 ? u - 64 : u);
}

// K in the low bits of bytes 0 and 1, J in those of bytes 2 and 3.
inline constexpr ColourDifference group_difference(std::uint8_t b0, std::uint8_t b1,
                                                   std::uint8_t b2, std::uint8_t b3) {
  return {signed6((b2 & 7) + 8 * (b3 & 7)), signed6((b0 & 7) + 8 * (b1 & 7))};
}

inline constexpr std::int16_t clamp5(int v) {
  return static_cast<std::int16_t>(v < 0 ? 0 : v > 31 ? 31 : v);
}

// One pixel of luminance y (the byte's upper five bits) in its group's colour difference.
inline constexpr Levels yjk_levels(int y, ColourDifference d) {
  return {clamp5(y + d.j), clamp5(y + d.k), clamp5((5 * y - 2 * d.j - d.k) / 4)};
}

}  // namespace zelv::render

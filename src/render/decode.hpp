#pragma once

#include <cstdint>

// Red, green and blue as 5-bit levels, and what a SCREEN 8 byte gives.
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

}  // namespace zelv::render

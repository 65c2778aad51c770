#pragma once

#include <algorithm>
#include <cstdint>

// Red, green and blue as 5-bit levels, from SCREEN 8 bytes and SCREEN 12 groups. Each rule is
// stated plainly, as the reference the per-pixel renderers and the tests use, and in the byte form
// the line renderers use, which stays in 8 and 16 bits so that a line of pixels vectorises.
namespace zelv::render {

struct Levels {
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;
  friend bool operator==(const Levels&, const Levels&) = default;
};

// SCREEN 8: GGGRRRBB; a 3-bit field v becomes 4v + v/2, the 2-bit blue 10b, plus 1 for 3.
inline constexpr int level_of_3_bits(int v) { return 4 * v + v / 2; }
inline constexpr int level_of_2_bits(int b) { return 10 * b + b / 3; }

inline constexpr int screen8_red_field(std::uint8_t byte) { return (byte >> 2) & 7; }
inline constexpr int screen8_green_field(std::uint8_t byte) { return byte >> 5; }
inline constexpr int screen8_blue_field(std::uint8_t byte) { return byte & 3; }

inline constexpr Levels screen8_levels(std::uint8_t byte) {
  return {static_cast<std::int16_t>(level_of_3_bits(screen8_red_field(byte))),
          static_cast<std::int16_t>(level_of_3_bits(screen8_green_field(byte))),
          static_cast<std::int16_t>(level_of_2_bits(screen8_blue_field(byte)))};
}

inline constexpr std::uint8_t screen8_red(std::uint8_t byte) {
  const auto r = static_cast<std::uint8_t>((byte >> 2) & 7);
  return static_cast<std::uint8_t>(4 * r + (r >> 1));
}
inline constexpr std::uint8_t screen8_green(std::uint8_t byte) {
  const auto g = static_cast<std::uint8_t>(byte >> 5);
  return static_cast<std::uint8_t>(4 * g + (g >> 1));
}
inline constexpr std::uint8_t screen8_blue(std::uint8_t byte) {
  const auto b = static_cast<std::uint8_t>(byte & 3);
  return static_cast<std::uint8_t>(10 * b + (b == 3 ? 1 : 0));
}

namespace detail {
inline constexpr bool screen8_bytes_hold() {
  for (int i = 0; i < 256; ++i) {
    const auto byte = static_cast<std::uint8_t>(i);
    const Levels v = screen8_levels(byte);
    if (screen8_red(byte) != v.red || screen8_green(byte) != v.green ||
        screen8_blue(byte) != v.blue) {
      return false;
    }
  }
  return true;
}
}  // namespace detail
static_assert(detail::screen8_bytes_hold());

// SCREEN 12: four pixels share a group of four bytes. Each byte's top 5 bits are its pixel's Y;
// the low 3 bits of bytes 0 and 1 make K, of bytes 2 and 3 J, low bits first, each a 6-bit two's
// complement. Red is Y + J, green Y + K, blue (5Y - 2J - K) / 4, each clamped to 0 to 31.
inline constexpr int clamp_level(int v) { return v > 31 ? 31 : v < 0 ? 0 : v; }

inline constexpr Levels yjk_levels(int y, int j, int k) {
  return {static_cast<std::int16_t>(clamp_level(y + j)),
          static_cast<std::int16_t>(clamp_level(y + k)),
          static_cast<std::int16_t>(clamp_level((5 * y - 2 * j - k) / 4))};
}

inline constexpr int signed_6_bits(int v) { return v > 31 ? v - 64 : v; }

inline constexpr int group_k(const std::uint8_t* group) {
  return signed_6_bits((group[0] & 7) + 8 * (group[1] & 7));
}
inline constexpr int group_j(const std::uint8_t* group) {
  return signed_6_bits((group[2] & 7) + 8 * (group[3] & 7));
}

// Pixel i of the group.
inline constexpr Levels screen12_levels(const std::uint8_t* group, int i) {
  return yjk_levels(group[i] >> 3, group_j(group), group_k(group));
}

// The byte form takes J + 32 and K + 32, from the group read as a little-endian word: a 6-bit
// two's complement u, plus 32, is u XOR 32.
inline constexpr std::uint32_t k_plus_32(std::uint32_t group) {
  return ((group & 7) | ((group >> 5) & 0x38)) ^ 32;
}
inline constexpr std::uint32_t j_plus_32(std::uint32_t group) {
  return (((group >> 16) & 7) | ((group >> 21) & 0x38)) ^ 32;
}

// Red of (Y, J + 32), green of (Y, K + 32).
inline constexpr std::uint8_t yjk_sum(std::uint8_t y, std::uint8_t c_plus_32) {
  const auto s = static_cast<std::uint8_t>(y + c_plus_32);
  return std::min<std::uint8_t>(s > 32 ? static_cast<std::uint8_t>(s - 32) : 0, 31);
}

// (5Y - 2J - K) / 4 + 24, floored, from 0 to 86: flooring differs from truncation only where the
// clamp gives 0 anyway.
inline constexpr std::uint8_t yjk_blue(std::uint8_t y, std::uint8_t j32, std::uint8_t k32) {
  const auto b = static_cast<std::uint8_t>(
      static_cast<std::uint16_t>(5 * y + 192 - 2 * static_cast<std::uint16_t>(j32) - k32) >> 2);
  return std::min<std::uint8_t>(b > 24 ? static_cast<std::uint8_t>(b - 24) : 0, 31);
}

}  // namespace zelv::render

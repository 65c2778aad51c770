#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelv {

// One colour as files and modern screens take it: 8 bits a channel.
struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend constexpr bool operator==(const Rgb8&, const Rgb8&) = default;
};

// One colour as the MSX's palette holds it: 3-bit levels, the truth from a palette table or file
// to the picture.
struct MsxColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend constexpr bool operator==(const MsxColour&, const MsxColour&) = default;
};

inline constexpr std::size_t kPaletteEntries = 16;
using MsxPalette = std::array<MsxColour, kPaletteEntries>;

// 8-bit levels of the video chip's 3- and 5-bit ones, the bits repeated so that the top is 255.
inline constexpr std::uint8_t eight_bits_of_3(int v) {
  return static_cast<std::uint8_t>((v << 5) | (v << 2) | (v >> 1));
}
inline constexpr std::uint8_t eight_bits_of_5(int v) {
  return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}

// An MSX colour as the video chip puts it out.
inline constexpr Rgb8 chip_colour(const MsxColour& colour) {
  return {eight_bits_of_3(colour.red), eight_bits_of_3(colour.green), eight_bits_of_3(colour.blue)};
}

}  // namespace zelv

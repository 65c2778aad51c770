#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "format/colour.hpp"
#include "screen/pixel_plane.hpp"
#include "screen/text_screen.hpp"

namespace zelv::screen {

// One palette entry as the PC-98 holds it: 4-bit levels.
struct Rgb4 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb4&, const Rgb4&) = default;
};

// The 16 colours the display shows its indices in.
using DisplayPalette = std::array<Rgb4, kPaletteEntries>;

// An MSX level v shows at the odd display level 2v + 1.
inline constexpr Rgb4 display_colour(const MsxColour& colour) {
  const auto level = [](std::uint8_t v) { return static_cast<std::uint8_t>(2 * (v & 7) + 1); };
  return {level(colour.red), level(colour.green), level(colour.blue)};
}

// A 4-bit level as an 8-bit channel on a modern screen.
inline constexpr std::uint8_t to_8bit(std::uint8_t level4) {
  return static_cast<std::uint8_t>(level4 * 17);
}

// A display colour as a modern screen shows it.
inline constexpr Rgb8 output_colour(const Rgb4& colour) {
  return {to_8bit(colour.red), to_8bit(colour.green), to_8bit(colour.blue)};
}

// Everything a front end shows: graphics, palette and the text layer over them.
struct ScreenModel {
  PixelPlane pixels;
  DisplayPalette palette{};
  TextScreen text;
};

}  // namespace zelv::screen

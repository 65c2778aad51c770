#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "screen/font.hpp"
#include "screen/screen_model.hpp"

namespace zelv::screen {

// Index of the text colour in a composed screen: 0..15 are the graphics' own.
inline constexpr std::uint8_t kTextIndex = 16;
inline constexpr Rgb4 kTextColour{15, 15, 15};

// The screen as a PC-98 monitor shows it: graphics indices, with kTextIndex wherever a set
// glyph pixel of the text screen lies over them. Without a font the text layer shows nothing.
void compose_screen(const ScreenModel& screen, const Font* font,
                    std::span<std::uint8_t, kPixelCount> out);

// The 17 colours of a composed screen as 8-bit RGB.
std::array<std::array<std::uint8_t, 3>, 17> composed_palette(const Palette16& palette);

}  // namespace zelv::screen

#pragma once

#include <array>
#include <cstddef>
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

inline constexpr std::size_t kComposedColours = kPaletteEntries + 1;
// The colours of a composed screen as a modern screen shows them.
std::array<Rgb8, kComposedColours> composed_palette(const DisplayPalette& palette);

}  // namespace zelv::screen

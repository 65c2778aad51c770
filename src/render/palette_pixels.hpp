#pragma once

#include <cstdint>

#include "format/colour.hpp"

// SCREEN 10 and 11: bytes with bit 3 set are palette entry byte >> 4, the entry's 3-bit levels
// widened to 5 bits as (v << 2) | (v >> 1).
namespace zelv::render {

struct PalettePixels {
  alignas(16) std::uint8_t red[16];
  alignas(16) std::uint8_t green[16];
  alignas(16) std::uint8_t blue[16];
  explicit PalettePixels(const MsxPalette& msx);
};

// Over the 5-bit levels of a line of 256 pixels, those of its palette pixels. A table lookup per
// pixel does not vectorise in the baseline instruction set; where the processor has SSSE3 a
// byte shuffle does it sixteen at a time.
using PaletteOverlay = void (*)(const std::uint8_t* source, const PalettePixels& palette,
                                std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);
void overlay_plain(const std::uint8_t* source, const PalettePixels& palette, std::uint8_t* red,
                   std::uint8_t* green, std::uint8_t* blue);
// The fastest this processor has.
PaletteOverlay best_overlay();

}  // namespace zelv::render

#pragma once

#include <cstdint>

// SCREEN 2 and 4: 8x8 patterns named by a 32x24 table, each third of the screen with its own
// bank of patterns and colours.
namespace zelv::render {

inline constexpr int kPatternLines = 192;
inline constexpr int kPatternBank = 0x800;
inline constexpr int kNameTable = 0x1800;
inline constexpr int kColourTable = 0x2000;

// Line y as SCREEN 5 packs it: 128 bytes, the left pixel in the high nibble. `vram` is address 0;
// every address read lies below 0x3800.
inline void pattern_line(const std::uint8_t* vram, int y, std::uint8_t* out) {
  const int bank = y / 64 * kPatternBank, row = y % 8;
  const std::uint8_t* names = vram + kNameTable + y / 8 * 32;
  for (int c = 0; c < 32; ++c, out += 4) {
    const int at = bank + names[c] * 8 + row;
    const unsigned pattern = vram[at], colour = vram[kColourTable + at];
    const unsigned fg = colour >> 4, bg = colour & 0x0F;
    for (int p = 0; p < 4; ++p) {
      const unsigned bits = pattern >> (6 - 2 * p);
      out[p] = static_cast<std::uint8_t>(((bits & 2) ? fg : bg) << 4 | ((bits & 1) ? fg : bg));
    }
  }
}

// SCREEN 3: 4x4 blocks, two across each 8x8 cell; a name's 8 bytes give the colours of its 4-line
// bands, left block in the high nibble. The name table is complete (the loader puts the power-on
// names where a file has none); every address read lies below 0x0B00.
inline constexpr int kBlockNames = 0x0800;
inline void block_line(const std::uint8_t* vram, int y, std::uint8_t* out) {
  const std::uint8_t* names = vram + kBlockNames + y / 8 * 32;
  const int band = y / 4 % 8;
  for (int c = 0; c < 32; ++c, out += 4) {
    const unsigned colour = vram[names[c] * 8 + band];
    const auto left = static_cast<std::uint8_t>((colour >> 4) * 0x11);
    const auto right = static_cast<std::uint8_t>((colour & 0x0F) * 0x11);
    out[0] = out[1] = left;
    out[2] = out[3] = right;
  }
}

}  // namespace zelv::render

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "format/colour.hpp"
#include "format/dump.hpp"
#include "render/decode.hpp"

// The MSX picture itself, as the video chip puts it out: every line the dump holds, in the
// colours of the chip's own levels. Nothing of the PC-98 screen (no correction, no reduction).
namespace zelv::render {

inline constexpr int kPictureMaxLines = 212;

// SCREEN 8's 2-bit blue stands for the 3-bit levels 0, 2, 4 and 7.
inline constexpr int screen8_blue_3_bits(int b) { return b == 3 ? 7 : 2 * b; }

// The video chip's own conversion: blue rounded, where the PC-98 reduction truncates.
inline constexpr Rgb8 yjk_colour(int y, int j, int k) {
  // Spelled out rather than through clamp_level: the table check in picture.cpp stays within
  // clang's constexpr step limit.
  const auto level = [](int v) { return eight_bits_of_5(v > 31 ? 31 : v < 0 ? 0 : v); };
  return {level(y + j), level(y + k), level((5 * y - 2 * j - k + 2) >> 2)};
}

struct PictureShape {
  int width = 0;
  int height = 0;          // SCREEN 6 and 7: each line twice
  int bits_per_pixel = 0;  // 2: 4 colours, 4: 16 colours, 8: 256 colours, 24: red, green, blue
  std::size_t row_bytes() const {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits_per_pixel) + 7) / 8;
  }
  std::size_t bytes() const { return row_bytes() * static_cast<std::size_t>(height); }
  // As image files count them: bits a channel, and whether the pixels are red, green, blue.
  int bit_depth() const { return bits_per_pixel < 8 ? bits_per_pixel : 8; }
  bool direct_colour() const { return bits_per_pixel == 24; }
};

// A part of the picture from its top-left corner: a COPY picture's width and lines. 0: all.
struct PictureExtent {
  int width = 0;
  int lines = 0;
};

// The lines the dump holds by its header's end address: at least 1, at most 212.
int picture_lines(ScreenKind kind, const ImageBuffer& buffer);
// Zero width for a kind that has no picture.
PictureShape picture_shape(ScreenKind kind, const ImageBuffer& buffer, PictureExtent extent = {});

// The picture's rows, packed as the shape says, into `rows` (shape.bytes() long). `msx`: the
// colours SCREEN 10's palette pixels take.
void picture_rows(ScreenKind kind, const ImageBuffer& buffer, std::span<std::uint8_t> rows,
                  const MsxPalette& msx = {}, PictureExtent extent = {});

// The whole picture of a dump in memory, whatever the screen showed of it: its shape, its
// palette and its rows, written into the vectors given (their room kept from one to the next).
PictureShape dump_picture(ScreenKind kind, const ImageBuffer& buffer, const MsxPalette& msx,
                          std::vector<Rgb8>& palette, std::vector<std::uint8_t>& rows,
                          PictureExtent extent = {});
// An interlaced pair: 424 lines, page 0's on even rows and page 1's on odd ones, none doubled.
PictureShape interlaced_picture(ScreenKind kind, const ImageBuffer& page0, const ImageBuffer& page1,
                                const MsxPalette& msx, std::vector<Rgb8>& palette,
                                std::vector<std::uint8_t>& rows);

// The 16 colours of a palette as the chip puts them out.
std::array<Rgb8, kPaletteEntries> palette_colours(const MsxPalette& msx);
// SCREEN 8: the colour of each byte.
const std::array<Rgb8, 256>& screen8_colours();

}  // namespace zelv::render

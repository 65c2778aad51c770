#include "render/picture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelv::render {
namespace {

ImageBuffer with_end_address(int end) {
  ImageBuffer buffer{};
  buffer[0] = 0xFE;
  set_end_address(buffer.data(), static_cast<std::size_t>(end));
  return buffer;
}

// Lines come from the end address alone: a short header gives fewer, a long one no more than 212,
// and none at all still one.
TEST(PictureTest, ShapeFollowsTheEndAddress) {
  struct Case {
    ScreenKind kind;
    int end;
    PictureShape shape;
  };
  const Case cases[] = {
      {ScreenKind::screen8, 0xBFFF, {256, 192, 8}},    // 192 x 256 bytes
      {ScreenKind::screen8, 0xFFFF, {256, 212, 8}},    // 256 lines claimed
      {ScreenKind::screen12, 0xD3FF, {256, 212, 24}},  // exactly 212
      {ScreenKind::screen12, 0x00FE, {256, 1, 24}},    // not one whole line
      {ScreenKind::screen5, 0x769F, {256, 212, 4}},    // with the palette table
      {ScreenKind::screen5, 0x5FFF, {256, 192, 4}},    // 192 x 128 bytes
      {ScreenKind::screen7, 0x00FF, {512, 2, 4}},      // one line, written twice
      {ScreenKind::screen7, 0xFA9F, {512, 424, 4}},
  };
  for (const Case& c : cases) {
    const PictureShape shape = picture_shape(c.kind, with_end_address(c.end));
    EXPECT_EQ(shape.width, c.shape.width) << c.end;
    EXPECT_EQ(shape.height, c.shape.height) << c.end;
    EXPECT_EQ(shape.bits_per_pixel, c.shape.bits_per_pixel) << c.end;
  }
  EXPECT_EQ(picture_shape(ScreenKind::none, with_end_address(0xFFFF)).width, 0);
}

// The chip's rule: red Y + J, green Y + K, blue (5Y - 2J - K + 2) / 4 floored, each clamped.
TEST(PictureTest, YjkAtTheClampEdgesAndBlueRoundedOnBothSidesOfZero) {
  struct Case {
    int y, j, k;
    Rgb8 rgb;
  };
  const Case cases[] = {
      {31, 31, -32, {255, 0, 255}},  // red 62 and blue 31 clamped high, green -1 low
      {31, -32, -32, {0, 0, 255}},   // blue 253 / 4
      {0, -1, 0, {0, 0, 8}},         // blue 2 / 4 rounds up to 1
      {1, 1, 0, {16, 8, 8}},         // blue 3 / 4 rounds up to 1
      {0, 1, 0, {8, 0, 0}},          // blue -2 / 4 rounds up to 0
      {0, 0, 1, {0, 8, 0}},          // blue -1 / 4 rounds up to 0
      {0, 2, 3, {16, 24, 0}},        // blue (-7 + 2) / 4 floors to -2, clamped
      {4, 0, 0, {33, 33, 41}},       // blue (20 + 2) / 4 = 5
      {16, 15, 15, {255, 255, 74}},  // blue (80 - 30 - 15 + 2) / 4 = 9
  };
  for (const Case& c : cases) {
    EXPECT_EQ(yjk_colour(c.y, c.j, c.k), c.rgb) << c.y << " " << c.j << " " << c.k;
  }
}

TEST(PictureTest, ScreenEightLevelsAndPaletteLevelsByBitRepetition) {
  const auto& eight = screen8_colours();
  EXPECT_EQ(eight[0x00], (Rgb8{0, 0, 0}));
  EXPECT_EQ(eight[0xFF], (Rgb8{255, 255, 255}));
  EXPECT_EQ(eight[0xAA], (Rgb8{73, 182, 146}));  // green 5, red 2, blue 2 -> level 4
  EXPECT_EQ(eight[0x01], (Rgb8{0, 0, 73}));      // blue 1 -> level 2
  EXPECT_EQ(eight[0x1C], (Rgb8{255, 0, 0}));
  MsxPalette levels{};
  levels[0] = {7, 3, 1};
  levels[1] = {0, 6, 4};
  const auto colours = palette_colours(levels);
  EXPECT_EQ(colours[0], (Rgb8{255, 109, 36}));
  EXPECT_EQ(colours[1], (Rgb8{0, 219, 146}));
}

// SCREEN 12 rows from one group of each kind of edge, the rest of the line zeros.
TEST(PictureTest, ScreenTwelveRowsFromItsGroups) {
  ImageBuffer buffer = with_end_address(0x00FF);
  const std::uint8_t group[] = {0x00, 0x08, 0x11, 0x18,   // Y 0..3, J 1, K 0
                                0xF8, 0xFC, 0xFF, 0xFB};  // Y 31, J 31, K -32
  std::copy(std::begin(group), std::end(group), buffer.begin() + kBsaveHeaderSize);
  std::vector<std::uint8_t> rows(256 * 3);
  picture_rows(ScreenKind::screen12, buffer, rows);
  const std::uint8_t expected[] = {8,   0, 0,   16,  8, 8,   24,  16, 16,  33,  24, 24,
                                   255, 0, 255, 255, 0, 255, 255, 0,  255, 255, 0,  255};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), rows.begin()));
  EXPECT_EQ(rows[24], 0);  // Y, J and K 0: blue 2 / 4 floors to 0
  EXPECT_EQ(rows.back(), 0);
}

// What an image file needs of each kind: its shape, the colours its indices name (as many as
// its bits can name, in the MSX colours given), and rows as long as the shape says.
TEST(PictureTest, DumpPictureOfEveryKind) {
  struct Case {
    ScreenKind kind;
    int bit_depth;
    bool direct;
    std::size_t colours;
  };
  const Case cases[] = {
      {ScreenKind::screen5, 4, false, 16},  {ScreenKind::screen7, 4, false, 16},
      {ScreenKind::screen6, 2, false, 4},   {ScreenKind::screen2, 4, false, 16},
      {ScreenKind::screen8, 8, false, 256}, {ScreenKind::screen12, 8, true, 0},
      {ScreenKind::screen10, 8, true, 0},
  };
  MsxPalette msx{};
  msx[1] = {7, 0, 3};
  const auto buffer = std::make_unique<ImageBuffer>(with_end_address(0xFFFF));
  std::vector<Rgb8> palette(3);
  std::vector<std::uint8_t> rows(5);
  for (const Case& c : cases) {
    const PictureShape shape = dump_picture(c.kind, *buffer, msx, palette, rows);
    EXPECT_EQ(shape.bit_depth(), c.bit_depth) << static_cast<int>(c.kind);
    EXPECT_EQ(shape.direct_colour(), c.direct) << static_cast<int>(c.kind);
    EXPECT_EQ(palette.size(), c.colours) << static_cast<int>(c.kind);
    EXPECT_EQ(rows.size(), shape.bytes()) << static_cast<int>(c.kind);
    if (c.colours == 16 || c.colours == 4) {
      EXPECT_EQ(palette[1], (Rgb8{255, 0, 109}));
    }
  }
  EXPECT_EQ(dump_picture(ScreenKind::none, *buffer, msx, palette, rows).width, 0);
  EXPECT_TRUE(rows.empty());
}

}  // namespace
}  // namespace zelv::render

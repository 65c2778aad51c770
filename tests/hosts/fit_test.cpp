#include "hosts/fit.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zelv::hosts {
namespace {

PngImage rgb_image(int width, int height, std::vector<std::uint8_t> rows) {
  PngImage image;
  image.width = width;
  image.height = height;
  image.type = PngColourType::rgb;
  image.rows = std::move(rows);
  return image;
}

TEST(FitPicture, AveragesWholeBlocks) {
  // 4x2 to fit 2: two 2x2 blocks.
  PngImage image = rgb_image(4, 2, {0,   0, 0, 100, 0, 0,   10, 20, 30, 10, 20, 30,  //
                                    200, 0, 0, 101, 0, 255, 10, 20, 30, 10, 20, 31});
  fit_picture(image, 2);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 1);
  // (0+100+200+101)/4 = 100.25; 255/4 = 63.75; (30*3+31)/4 = 30.25.
  EXPECT_EQ(image.rows, (std::vector<std::uint8_t>{100, 0, 64, 10, 20, 30}));
}

TEST(FitPicture, WeighsPixelsByTheAreaTheyCover) {
  // 3 pixels into 2: the middle one is split half and half between them.
  PngImage image = rgb_image(3, 1, {0, 0, 0, 255, 255, 255, 30, 60, 90});
  fit_picture(image, 2);
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 1);
  // Left: (2*0 + 1*255) / 3 = 85; right: (1*255 + 2*30) / 3 = 105, (255 + 120) / 3 = 125,
  // (255 + 180) / 3 = 145.
  EXPECT_EQ(image.rows, (std::vector<std::uint8_t>{85, 85, 85, 105, 125, 145}));
}

TEST(FitPicture, KeepsTheAspectAndExpandsPaletteIndices) {
  // 4x2 indexed at 4 bits, fit 2: 2x1, every pixel of the palette's colours.
  PngImage image;
  image.width = 4;
  image.height = 2;
  image.bit_depth = 4;
  image.rows = {0x01, 0x11, 0x10, 0x11};
  image.palette = {{0, 0, 0}, {40, 80, 120}};
  fit_picture(image, 2);
  EXPECT_EQ(image.type, PngColourType::rgb);
  EXPECT_EQ(image.bit_depth, 8);
  EXPECT_TRUE(image.palette.empty());
  // Left block: 0, 1, 1, 0 -> half; right block: all 1.
  EXPECT_EQ(image.rows, (std::vector<std::uint8_t>{20, 40, 60, 40, 80, 120}));
}

TEST(FitPicture, ScalesThePictureSizesDown) {
  struct Case {
    int width, height, size, fitted_width, fitted_height;
  };
  for (const Case& c : {Case{256, 212, 128, 128, 106}, Case{512, 424, 128, 128, 106},
                        Case{256, 192, 100, 100, 75}, Case{512, 1, 8, 8, 1}}) {
    PngImage image = rgb_image(c.width, c.height,
                               std::vector<std::uint8_t>(std::size_t(c.width) * c.height * 3, 7));
    fit_picture(image, c.size);
    EXPECT_EQ(image.width, c.fitted_width) << c.width << "x" << c.height;
    EXPECT_EQ(image.height, c.fitted_height) << c.width << "x" << c.height;
    EXPECT_EQ(image.rows, std::vector<std::uint8_t>(image.rows.size(), 7));
    EXPECT_EQ(image.rows.size(), std::size_t(c.fitted_width) * c.fitted_height * 3);
  }
}

TEST(FitPicture, NeverScalesUp) {
  PngImage image;
  image.width = 2;
  image.height = 2;
  image.bit_depth = 4;
  image.rows = {0x01, 0x10};
  image.palette = {{0, 0, 0}, {1, 2, 3}};
  const PngImage before = image;
  for (const int size : {2, 3, 256}) {
    fit_picture(image, size);
    EXPECT_EQ(image.type, PngColourType::indexed);
    EXPECT_EQ(image.rows, before.rows);
    EXPECT_EQ(image.width, 2);
  }
}

}  // namespace
}  // namespace zelv::hosts

#include "output/fit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace zelv::output {
namespace {

PngImage rgb_image(int width, int height, std::vector<std::uint8_t> rows) {
  PngImage image;
  image.width = width;
  image.height = height;
  image.type = PngColourType::rgb;
  image.rows = std::move(rows);
  return image;
}

// Source pixel (x, y) as red, green, blue; an index past the palette is black.
Rgb8 pixel_at(const PngImage& image, int x, int y) {
  const std::uint8_t* row = image.rows.data() + std::size_t(y) * image.row_bytes();
  if (image.type == PngColourType::rgb) return {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
  const int bit = x * image.bit_depth;
  const unsigned index =
      (row[bit / 8] >> (8 - image.bit_depth - bit % 8)) & ((1u << image.bit_depth) - 1);
  return index < image.palette.size() ? image.palette[index] : Rgb8{};
}

// How much of source item i (of `from`) lies in new item o (of `to`), both stretched to a length
// of from x to.
std::uint64_t shared_length(int i, int o, int from, int to) {
  const std::int64_t start = std::max(std::int64_t{i} * to, std::int64_t{o} * from);
  const std::int64_t end = std::min(std::int64_t{i + 1} * to, std::int64_t{o + 1} * from);
  return end > start ? std::uint64_t(end - start) : 0;
}

// The area average as defined: every source pixel a new one covers, weighed by the area they
// share, over the new pixel's area, rounded half up.
std::vector<std::uint8_t> area_average(const PngImage& image, int width, int height) {
  const std::uint64_t area = std::uint64_t(image.width) * std::uint64_t(image.height);
  std::vector<std::uint8_t> rows;
  for (int oy = 0; oy < height; ++oy) {
    for (int ox = 0; ox < width; ++ox) {
      std::uint64_t sums[3] = {};
      for (int y = int(std::int64_t{oy} * image.height / height); y < image.height; ++y) {
        const std::uint64_t down = shared_length(y, oy, image.height, height);
        if (down == 0) break;
        for (int x = int(std::int64_t{ox} * image.width / width); x < image.width; ++x) {
          const std::uint64_t weight = down * shared_length(x, ox, image.width, width);
          if (weight == 0) break;
          const Rgb8 colour = pixel_at(image, x, y);
          sums[0] += weight * colour.red;
          sums[1] += weight * colour.green;
          sums[2] += weight * colour.blue;
        }
      }
      for (const std::uint64_t sum : sums) rows.push_back(std::uint8_t((sum + area / 2) / area));
    }
  }
  return rows;
}

PngImage random_image(int width, int height, PngColourType type, int bit_depth, int colours,
                      std::uint8_t lowest = 0) {
  PngImage image;
  image.width = width;
  image.height = height;
  image.type = type;
  image.bit_depth = bit_depth;
  std::mt19937 random(std::uint32_t(width * 31 + height));
  std::uniform_int_distribution<int> level(lowest, 255);
  for (int i = 0; i < colours; ++i) {
    image.palette.push_back(
        {std::uint8_t(level(random)), std::uint8_t(level(random)), std::uint8_t(level(random))});
  }
  image.rows.resize(image.row_bytes() * std::size_t(height));
  for (std::uint8_t& byte : image.rows) byte = std::uint8_t(level(random));
  return image;
}

// Fits `image` and compares it with the definition, naming the first byte that differs.
void expect_area_average(PngImage image, int size, int width, int height) {
  const std::vector<std::uint8_t> expected = area_average(image, width, height);
  fit_picture(image, size);
  ASSERT_EQ(image.width, width);
  ASSERT_EQ(image.height, height);
  ASSERT_EQ(image.rows.size(), expected.size());
  const auto [got, wanted] = std::mismatch(image.rows.begin(), image.rows.end(), expected.begin());
  EXPECT_TRUE(got == image.rows.end())
      << "byte " << (got - image.rows.begin()) << ": " << int(*got) << ", not " << int(*wanted);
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

TEST(FitPicture, MatchesTheAreaAverageOnUnevenSizes) {
  constexpr auto rgb = PngColourType::rgb;
  constexpr auto indexed = PngColourType::indexed;
  struct Case {
    int width, height;
    PngColourType type;
    int bit_depth, colours, size, fitted_width, fitted_height;
  };
  // Sizes no new size divides, rows that end inside a byte, indices past a short palette, and
  // sides that round down to nothing.
  for (const Case& c :
       {Case{7, 5, rgb, 8, 0, 3, 3, 2}, Case{255, 97, rgb, 8, 0, 100, 100, 38},
        Case{301, 211, indexed, 4, 16, 128, 128, 90}, Case{513, 425, indexed, 2, 4, 100, 100, 83},
        Case{199, 257, indexed, 8, 256, 64, 50, 64}, Case{37, 1000, indexed, 1, 2, 10, 1, 10},
        Case{131, 67, indexed, 4, 5, 17, 17, 9}, Case{1000, 3, rgb, 8, 0, 7, 7, 1}}) {
    SCOPED_TRACE(testing::Message()
                 << c.width << "x" << c.height << " at " << c.bit_depth << " bits to " << c.size);
    expect_area_average(random_image(c.width, c.height, c.type, c.bit_depth, c.colours), c.size,
                        c.fitted_width, c.fitted_height);
  }
}

TEST(FitPicture, MatchesTheAreaAverageOnLargeBrightPictures) {
  // Near-white, so that the sums come close to their largest: an area of 2^23, one past
  // 2^31 / 255, and one whose sums pass 32 bits (at one bit a pixel, to keep it small).
  expect_area_average(random_image(4096, 2048, PngColourType::rgb, 8, 0, 250), 100, 100, 50);
  expect_area_average(random_image(4099, 2055, PngColourType::rgb, 8, 0, 250), 129, 129, 65);
  expect_area_average(random_image(4201, 4100, PngColourType::indexed, 1, 2, 250), 127, 127, 124);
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
}  // namespace zelv::output

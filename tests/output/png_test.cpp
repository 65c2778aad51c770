#include "output/png.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "screen/screen_model.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"

namespace zelv::output {
namespace {

using namespace zelv::screen;

TEST(PngTest, LibpngReadsBackWhatWasWritten) {
  std::vector<std::uint8_t> indices(kPixelCount);
  for (std::size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 17);
  std::vector<Rgb8> palette(17);
  for (int i = 0; i < 17; ++i) palette[i] = {static_cast<std::uint8_t>(i * 15), 1, 2};
  const auto bytes = encode_indexed_png(indices, kScreenWidth, kScreenHeight, palette);
  const auto path = testing::fresh_dir("png") / "x.png";
  testing::write_file(path, bytes);
  const auto png = testing::read_png(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.colour_type, 3);
  EXPECT_EQ(png.palette.size(), 17u);
  EXPECT_EQ(png.palette[16][0], 240);
  EXPECT_EQ(png.indices, indices);
  std::filesystem::remove_all(path.parent_path());
}

// Packed rows of any width: 4-bit indices (an odd width leaves half a byte over) and RGB, with a
// repeated row among them, as libpng reads them back.
TEST(PngTest, FourBitIndicesAndRgbOfAnyWidth) {
  PngImage four;
  four.width = 3;
  four.height = 3;
  four.bit_depth = 4;
  four.rows = {0x12, 0x30, 0x12, 0x30, 0xF0, 0x10};
  four.palette.resize(16);
  for (int i = 0; i < 16; ++i) four.palette[i] = {static_cast<std::uint8_t>(i), 0, 0};
  PngImage rgb;
  rgb.width = 2;
  rgb.height = 2;
  rgb.type = PngColourType::rgb;
  rgb.rows = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6};
  PngEncoder encoder;
  const auto dir = testing::fresh_dir("png-packed");
  for (const PngImage* image : {&four, &rgb}) {
    const auto bytes = encoder.encode(*image);
    testing::write_file(dir / "x.png", {bytes.begin(), bytes.end()});
    const testing::DecodedPng read = testing::read_png(dir / "x.png");
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.width, static_cast<std::uint32_t>(image->width));
    EXPECT_EQ(read.height, static_cast<std::uint32_t>(image->height));
    const std::vector<std::uint8_t>& pixels = read.rgb;
    const std::vector<std::uint8_t> expected =
        image == &four ? std::vector<std::uint8_t>{1, 0, 0, 2, 0,  0, 3, 0, 0, 1, 0, 0, 2, 0,
                                                   0, 3, 0, 0, 15, 0, 0, 0, 0, 0, 1, 0, 0}
                       : rgb.rows;
    EXPECT_EQ(pixels, expected);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelv::output

#include "output/contact_sheet.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zelv::output {
namespace {

// Columns, rows and size of the sheet for N pictures: 8 + 168 a column, 8 + 188 a row.
TEST(ContactSheet, LayoutIsAsSquareAsTheCountAllowsAtMostEightWide) {
  struct Case {
    std::size_t pictures;
    int columns, rows, width, height;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},     {1, 1, 1, 176, 196},  {2, 2, 1, 344, 196},    {4, 2, 2, 344, 384},
      {5, 3, 2, 512, 384}, {10, 4, 3, 680, 572}, {50, 8, 7, 1352, 1324}, {65, 8, 9, 1352, 1700},
  };
  for (const Case& c : cases) {
    const SheetLayout layout = sheet_layout(c.pictures);
    EXPECT_EQ(layout.columns, c.columns) << c.pictures;
    EXPECT_EQ(layout.rows, c.rows) << c.pictures;
    EXPECT_EQ(layout.width, c.width) << c.pictures;
    EXPECT_EQ(layout.height, c.height) << c.pictures;
  }
  const SheetLayout five = sheet_layout(5);
  EXPECT_EQ(cell_place(five, 0).x, 8);
  EXPECT_EQ(cell_place(five, 2).x, 344);
  EXPECT_EQ(cell_place(five, 2).y, 8);
  EXPECT_EQ(cell_place(five, 4).x, 176);
  EXPECT_EQ(cell_place(five, 4).y, 196);
}

Rgb8 at(const PngImage& sheet, int x, int y) {
  const std::uint8_t* p =
      sheet.rows.data() + std::size_t(y) * sheet.row_bytes() + std::size_t(x) * 3;
  return {p[0], p[1], p[2]};
}
bool same(Rgb8 a, Rgb8 b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
constexpr Rgb8 kWhite{255, 255, 255};
constexpr Rgb8 kBlack{0, 0, 0};

// Indexed, 4 bits, every pixel colour 1.
PngImage plain(int width, int height, Rgb8 colour) {
  PngImage image;
  image.width = width;
  image.height = height;
  image.bit_depth = 4;
  image.palette = {kBlack, colour};
  image.rows.assign(image.row_bytes() * std::size_t(height), 0x11);
  return image;
}

// A picture that fits is centred as it is; a larger one is scaled to 160 across and centred
// down its square.
TEST(ContactSheet, PicturesAreCentredInTheirCells) {
  ContactSheet sheet("unused");
  const Rgb8 red{255, 0, 0}, blue{0, 0, 255};
  sheet.add(plain(2, 1, red), "A");
  sheet.add(plain(320, 200, blue), "B");
  const PngImage image = sheet.compose(nullptr);
  ASSERT_EQ(image.width, 344);
  ASSERT_EQ(image.height, 196);
  // (160 - 2) / 2 = 79 from the cell's corner at 8, 8.
  EXPECT_TRUE(same(at(image, 87, 87), red));
  EXPECT_TRUE(same(at(image, 88, 87), red));
  EXPECT_TRUE(same(at(image, 86, 87), kWhite));
  EXPECT_TRUE(same(at(image, 89, 87), kWhite));
  EXPECT_TRUE(same(at(image, 87, 88), kWhite));
  // 160 x 100 at 176, 8 + 30.
  EXPECT_TRUE(same(at(image, 176, 38), blue));
  EXPECT_TRUE(same(at(image, 335, 137), blue));
  EXPECT_TRUE(same(at(image, 176, 37), kWhite));
  EXPECT_TRUE(same(at(image, 176, 138), kWhite));
  EXPECT_TRUE(same(at(image, 175, 38), kWhite));
  EXPECT_TRUE(same(at(image, 0, 0), kWhite));
}

class SheetFont : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("zelv-sheet-font-" + std::to_string(getpid()) + ".hex");
    std::ofstream hex(path_);
    // "A" a full 8x16 block, U+2026 its left column only, U+FFFD its top row only.
    hex << "0041:" << std::string(32, 'F') << "\n";
    hex << "2026:" << std::string(32, '8') << "\n";
    hex << "FFFD:FF" << std::string(30, '0') << "\n";
    hex.close();
    font_ = screen::Font::open(path_.string());
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_;
  std::unique_ptr<screen::Font> font_;
};

// The name under its square, centred, at y = 8 + 164.
TEST_F(SheetFont, NameIsDrawnCentredUnderThePicture) {
  ContactSheet sheet("unused");
  sheet.add(plain(1, 1, kBlack), "AA");
  const PngImage image = sheet.compose(font_.get());
  // 16 wide: x 80 to 95.
  for (const auto& [x, y] : {std::pair{80, 172}, {95, 172}, {80, 187}, {95, 187}}) {
    EXPECT_TRUE(same(at(image, x, y), kBlack)) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{79, 172}, {96, 172}, {80, 171}, {80, 188}}) {
    EXPECT_TRUE(same(at(image, x, y), kWhite)) << x << "," << y;
  }
}

// A control character and one the font lacks are the replacement character; a name wider than
// the cell ends in the ellipsis within it.
TEST_F(SheetFont, UndrawableCharactersAreReplacedAndLongNamesCut) {
  ContactSheet sheet("unused");
  sheet.add(plain(1, 1, kBlack), "A\x01\xE3\x81\x82");  // A, a control, HIRAGANA A (not in it)
  sheet.add(plain(1, 1, kBlack), std::string(25, 'A'));
  const PngImage image = sheet.compose(font_.get());
  // 24 wide: x 76 to 99; the replacement's top row only at 84 to 99.
  EXPECT_TRUE(same(at(image, 76, 180), kBlack));
  EXPECT_TRUE(same(at(image, 84, 172), kBlack));
  EXPECT_TRUE(same(at(image, 84, 173), kWhite));
  EXPECT_TRUE(same(at(image, 99, 172), kBlack));
  EXPECT_TRUE(same(at(image, 100, 172), kWhite));
  // 19 blocks and the ellipsis: 160 wide from 176.
  EXPECT_TRUE(same(at(image, 176, 180), kBlack));
  EXPECT_TRUE(same(at(image, 327, 180), kBlack));
  EXPECT_TRUE(same(at(image, 328, 180), kBlack));
  EXPECT_TRUE(same(at(image, 329, 180), kWhite));
  EXPECT_TRUE(same(at(image, 335, 180), kWhite));
}

}  // namespace
}  // namespace zelv::output

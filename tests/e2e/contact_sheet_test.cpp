// --contact-sheet: every picture the run walks, in its order, as one grid of thumbnails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sample_dumps.hpp"
#include "support/e2e_fixture.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"

namespace zelv::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr PngRgb kWhite{255, 255, 255};

// SCREEN 8 in one colour throughout, GGGRRRBB.
Bytes screen8_plain(std::uint8_t colour) {
  return samples::bsave(Bytes(256 * 212, colour), 0xD3FF);
}

class ContactSheetTest : public InDirectory {};

// Two pictures side by side in the order given, the bad file between them left out with its
// line; each cell the colour of the picture's own export, centred down its square.
TEST_F(ContactSheetTest, PicturesInTheWalksOrderAndABadFileLeftOut) {
  write_file(dir_ / "G.SC8", screen8_plain(0xE0));
  write_file(dir_ / "R.SC8", screen8_plain(0x1C));
  write_file(dir_ / "BAD.SC8", Bytes{1, 2, 3});
  const RunResult r =
      headless({"--contact-sheet=sheet.png", "--export=out", "G.SC8", "BAD.SC8", "R.SC8"});
  EXPECT_EQ(r.err, "zelv: BAD.SC8: not a picture of its kind\n");
  EXPECT_EQ(r.exit_code, 2);
  const DecodedPng sheet = decode_png(read_file(dir_ / "sheet.png"));
  ASSERT_TRUE(sheet.ok);
  EXPECT_EQ(sheet.width, 344U);
  EXPECT_EQ(sheet.height, 196U);
  const DecodedPng green = decode_png(read_file(dir_ / "out" / "G.SC8.png"));
  const DecodedPng red = decode_png(read_file(dir_ / "out" / "R.SC8.png"));
  ASSERT_TRUE(green.ok && red.ok);
  EXPECT_NE(green.at(0, 0), red.at(0, 0));
  EXPECT_EQ(sheet.at(88, 88), green.at(0, 0));
  EXPECT_EQ(sheet.at(256, 88), red.at(0, 0));
  // Wider than high: white above and below within the square.
  EXPECT_EQ(sheet.at(88, 9), kWhite);
  EXPECT_EQ(sheet.at(88, 166), kWhite);
  EXPECT_EQ(sheet.at(0, 0), kWhite);
  EXPECT_EQ(sheet.at(170, 88), kWhite);
}

// No picture, no sheet: a file already of that name is left as it was.
TEST_F(ContactSheetTest, NoPictureWritesNoSheet) {
  write_file(dir_ / "sheet.png", Bytes{'o', 'l', 'd'});
  write_file(dir_ / "BAD.SC5", Bytes{1, 2, 3});
  const RunResult bad = headless({"--contact-sheet=sheet.png", "BAD.SC5"});
  EXPECT_NE(bad.exit_code, 0);
  const RunResult none = headless({"--contact-sheet=sheet.png", "*.SC7"});
  EXPECT_NE(none.exit_code, 0);
  EXPECT_EQ(read_file(dir_ / "sheet.png"), (Bytes{'o', 'l', 'd'}));
}

// Where the sheet cannot go, the run says so and fails.
TEST_F(ContactSheetTest, ASheetThatCannotBeWrittenFailsTheRun) {
  write_file(dir_ / "G.SC8", screen8_plain(0xE0));
  const RunResult r = headless({"--contact-sheet=missing/sheet.png", "G.SC8"});
  EXPECT_EQ(r.err, "zelv: cannot write missing/sheet.png: No such file or directory\n");
  EXPECT_NE(r.exit_code, 0);
}

}  // namespace
}  // namespace zelv::testing

// Whole runs over the forms real collections hold: interlaced pairs and their bad companions,
// packed pictures of every kind, the names real tools write, SCREEN 3 and COPY pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sample_dumps.hpp"
#include "support/e2e_fixture.hpp"
#include "support/expected_output.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"

namespace zelv::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class NewKindsTest : public InDirectory {
 protected:
  RunResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), "--export=out");
    return headless(args);
  }
  DecodedPng exported(const std::string& name) const {
    return read_png(dir_ / "out" / (name + ".png"));
  }
  void put(const std::string& name, const Bytes& bytes) const { write_file(dir_ / name, bytes); }
  void put_sample(const std::string& name, const std::string& sample) const {
    put(name, *samples::sample_named(sample));
  }
};

// By indices where both are indexed: a page alone takes its own colours, a pair page 0's.
bool same_row(const DecodedPng& a, std::uint32_t ya, const DecodedPng& b, std::uint32_t yb) {
  const bool indexed = !a.indices.empty() && !b.indices.empty();
  for (std::uint32_t x = 0; x < a.width; ++x) {
    const bool same = indexed ? a.indices[ya * a.width + x] == b.indices[yb * b.width + x]
                              : a.at(x, ya) == b.at(x, yb);
    if (!same) return false;
  }
  return true;
}

// Page 1 found whatever the case of either name, packed or not; listed alone it is its own page.
TEST_F(NewKindsTest, PairsFoundWithoutRegardToCase) {
  put("p.s70", samples::screen7_test_card());
  put("P.S71", samples::second_page(samples::screen7_test_card()));
  put("Q.SC8", samples::screen8_photo(1));
  put("q.s18", samples::run_length_packed(samples::screen8_photo(5), true));
  const RunResult r = run({"p.s70", "P.S71", "Q.SC8", "q.s18"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "p.s70\nP.S71\nQ.SC8\nq.s18\n");
  // The kind's letter names the palette file of a page.
  EXPECT_EQ(r.err, cannot_open("p.PL7") + cannot_open("P.PL7"));
  const DecodedPng pair = exported("p.s70"), alone = exported("P.S71");
  ASSERT_TRUE(pair.ok && alone.ok);
  EXPECT_EQ(pair.width, 512u);
  EXPECT_EQ(pair.height, 424u);
  EXPECT_EQ(alone.height, 424u);  // its 212 lines, each twice
  for (std::uint32_t n : {0u, 1u, 100u, 211u}) {
    EXPECT_TRUE(same_row(pair, 2 * n + 1, alone, 2 * n)) << n;
    EXPECT_FALSE(same_row(pair, 2 * n, alone, 2 * n)) << n;
  }
  const DecodedPng eight = exported("Q.SC8"), page1 = exported("q.s18");
  ASSERT_TRUE(eight.ok && page1.ok);
  EXPECT_EQ(eight.height, 424u);
  EXPECT_EQ(page1.height, 212u);
  EXPECT_TRUE(same_row(eight, 7, page1, 3));
}

// A companion that is no page leaves page 0 alone: one that fails the header test or cannot be
// read is named; a directory, a FIFO or a link to a device is no file and is passed over. None
// of them ends the run or blocks it.
TEST_F(NewKindsTest, BadCompanionsLeavePageZeroAlone) {
  const Bytes card = samples::screen7_test_card();
  for (const char* page0 : {"A.S70", "B.S70", "C.S70", "D.S70", "E.S70", "F.S70", "G.S70"}) {
    put(page0, card);
  }
  put("A.S71", Bytes(100, 0x41));
  fs::create_directory(dir_ / "B.S71");
  ASSERT_EQ(::mkfifo((dir_ / "C.S71").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "D.S71");
  fs::create_symlink("gone", dir_ / "E.S71");
  fs::create_symlink("F.S70", dir_ / "F.S71");  // the entry itself: both pages the same
  put("G.S71", Bytes{0xFE});                    // too short for a header
  const RunResult r = run({"A.S70", "B.S70", "C.S70", "D.S70", "E.S70", "F.S70", "G.S70"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("zelv: A.S71: not a page of an interlaced picture; page 0 shown alone\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("zelv: cannot read E.S71: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("zelv: G.S71: not a page"), std::string::npos) << r.err;
  for (const char* other : {"B.S71", "C.S71", "D.S71", "F.S71"}) {
    EXPECT_EQ(r.err.find(other), std::string::npos) << other << ": " << r.err;
  }
  const DecodedPng alone = exported("A.S70"), twice = exported("F.S70");
  ASSERT_TRUE(alone.ok && twice.ok);
  EXPECT_TRUE(same_row(alone, 1, alone, 0));  // each line twice: one page
  EXPECT_TRUE(same_row(twice, 1, twice, 0));  // page 1 is page 0
}

// Packed in either end-address form, each kind shows and exports as its plain dump; a stream that
// reaches the palette table brings it, one that ends before it leaves the power-on colours, and a
// palette file beside it wins.
TEST_F(NewKindsTest, PackedPicturesOfEveryKindAsTheirDumps) {
  const std::pair<std::string, Bytes> dumps[] = {
      {"SC5", samples::screen5_colour_bars()}, {"SC6", samples::screen6_bands()},
      {"SC7", samples::screen7_test_card()},   {"SCA", samples::screen10_framed_wheel()},
      {"SC8", samples::screen8_photo(2)},      {"SCC", samples::screen12_photo(3)}};
  std::vector<std::string> args;
  for (const auto& [ext, dump] : dumps) {
    put("PLAIN." + ext, dump);
    put("P." + ext, samples::run_length_packed(dump));
    put("I." + ext, samples::run_length_packed(dump, true));
    for (const char* base : {"PLAIN.", "P.", "I."}) args.push_back(base + ext);
  }
  Bytes bars_short = samples::screen5_colour_bars();
  bars_short.resize(7 + 128 * 212);
  put("SHORT.SC5", bars_short);
  put("SHORTP.SC5", samples::run_length_packed(bars_short));
  put("WITH.SC5", samples::run_length_packed(samples::screen5_colour_bars()));
  put("WITH.PL5", samples::screen5_bars_palette_file());
  put("WITHOUT.SC5", samples::screen5_colour_bars());
  put("WITHOUT.PL5", samples::screen5_bars_palette_file());
  args.insert(args.end(), {"SHORT.SC5", "SHORTP.SC5", "WITH.SC5", "WITHOUT.SC5"});
  const RunResult r = run(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find("ZELV Error"), std::string::npos) << r.out;
  const auto same = [&](const std::string& a, const std::string& b) {
    const DecodedPng x = exported(a), y = exported(b);
    return x.ok && y.ok && x.width == y.width && x.height == y.height && x.rgb == y.rgb;
  };
  for (const auto& [ext, dump] : dumps) {
    EXPECT_TRUE(same("P." + ext, "PLAIN." + ext)) << ext;
    EXPECT_TRUE(same("I." + ext, "PLAIN." + ext)) << ext;
  }
  EXPECT_TRUE(same("SHORTP.SC5", "SHORT.SC5"));
  EXPECT_FALSE(same("SHORT.SC5", "PLAIN.SC5"));
  EXPECT_TRUE(same("WITH.SC5", "WITHOUT.SC5"));
  EXPECT_FALSE(same("WITH.SC5", "PLAIN.SC5"));
}

// .S12 is SCREEN 12, not SCREEN 2; SCREEN 3 exports 256 x 192 in its table's colours, a short
// file in the power-on ones; COPY pictures under .GLk or the kind's own name export w x h, a file
// of the wrong length stays refused.
TEST_F(NewKindsTest, NamesScreen3AndCopyPictures) {
  put_sample("WHEEL.S12", "WHEEL.S12");
  put_sample("WHEEL.SCC", "WHEEL.SCC");
  put_sample("BLOCKS.SC3", "BLOCKS.SC3");
  Bytes short_blocks = samples::screen3_blocks();
  short_blocks.resize(7 + 0x0900);
  put("SHORT.SC3", short_blocks);
  put_sample("COPY.GL5", "COPY.GL5");
  put_sample("COPY.SC7", "COPY.SC7");
  put_sample("COPY.GLS", "COPY.GLS");
  Bytes wrong = *samples::sample_named("COPY.GL5");
  wrong.push_back(0);
  put("WRONG.GL5", wrong);
  const RunResult r = run({"WHEEL.S12", "WHEEL.SCC", "BLOCKS.SC3", "SHORT.SC3", "COPY.GL5",
                           "COPY.SC7", "COPY.GLS", "WRONG.GL5"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(r.err, cannot_open("COPY.PL5") + cannot_open("COPY.PL7") + cannot_open("WRONG.PL5") +
                       not_a_picture("WRONG.GL5"));
  EXPECT_EQ(exported("WHEEL.S12").rgb, exported("WHEEL.SCC").rgb);
  const DecodedPng blocks = exported("BLOCKS.SC3"), plain = exported("SHORT.SC3");
  ASSERT_TRUE(blocks.ok && plain.ok);
  EXPECT_EQ(blocks.width, 256u);
  EXPECT_EQ(blocks.height, 192u);
  // Name 0, band 0: (0 << 4 | 1); the table's entry 1 is (1, 1, 1), power-on entry 1 black.
  EXPECT_EQ(blocks.at(4, 0), (PngRgb{36, 36, 36}));
  // The power-on names: line 32, column 8 is name 33, whose band 0 is 0x13: power-on entries 1
  // and 3.
  EXPECT_EQ(plain.at(8, 32), (PngRgb{0, 0, 0}));
  EXPECT_EQ(plain.at(12, 32), (PngRgb{109, 255, 109}));
  const std::tuple<const char*, std::uint32_t, std::uint32_t> sizes[] = {
      {"COPY.GL5", 101, 57}, {"COPY.SC7", 333, 300}, {"COPY.GLS", 102, 99}};
  for (const auto& [name, width, height] : sizes) {
    const DecodedPng png = exported(name);
    ASSERT_TRUE(png.ok) << name;
    EXPECT_EQ(png.width, width) << name;
    EXPECT_EQ(png.height, height) << name;
  }
  EXPECT_FALSE(fs::exists(dir_ / "out" / "WRONG.GL5.png"));
}

}  // namespace
}  // namespace zelv::testing

// --export: the MSX picture itself, in the chip's own colours, to a directory or to a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_dumps.hpp"
#include "support/e2e_fixture.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"

namespace zelv::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

// A BSAVE dump from address 0 whose header claims `end`, holding `vram` (shorter or longer).
Bytes dump(int end, const Bytes& vram) { return samples::bsave(vram, static_cast<unsigned>(end)); }

using Picture = DecodedPng;
Picture decoded(const Bytes& png) { return decode_png(png); }

class ExportTest : public InDirectory {
 protected:
  RunResult run(std::vector<std::string> args) const { return headless(args); }
  Picture exported(const std::string& name) { return decoded(read_file(dir_ / "out" / name)); }
};

// One picture of each kind with its exact colours: the 16 of its palette at the chip's 3-bit
// levels, SCREEN 8's fixed 256, SCREEN 12 converted as the chip converts it.
TEST_F(ExportTest, EachKindInItsOwnColoursAndShape) {
  // SCREEN 5: the dump's own table, entry 1 red 7 green 3 blue 1, entry 2 red 0 green 6 blue 4.
  Bytes five(0x7687 + 32 - 7);
  five[0] = 0x12;
  five[0x7682] = 0x71;
  five[0x7683] = 0x03;
  five[0x7684] = 0x04;
  five[0x7685] = 0x06;
  write_file(dir_ / "A.SC5", dump(0x769F, five));
  // SCREEN 8, 192 lines: the last pixel of the last line, and bytes past them that are no picture.
  Bytes eight(256 * 200);
  eight[0] = 0xAA;
  eight[1] = 0x01;
  eight[2] = 0x1C;
  eight[256 * 191 + 255] = 0xFF;
  eight[256 * 192] = 0xFF;
  write_file(dir_ / "B.SC8", dump(0xBFFF, eight));
  // SCREEN 12 claiming 256 lines: one group of Y 0..3 with J 1, K 0; one of Y 31, J 31, K -32;
  // one of Y 0, J -1, K 0.
  Bytes twelve(256 * 212);
  const std::uint8_t groups[] = {0x00, 0x08, 0x11, 0x18, 0xF8, 0xFC, 0xFF, 0xFB, 0, 0, 7, 7};
  std::copy(std::begin(groups), std::end(groups), twelve.begin());
  write_file(dir_ / "C.SCC", dump(0xFFFF, twelve));

  const RunResult r = run({"--export=out", "A.SC5", "B.SC8", "C.SCC"});
  EXPECT_EQ(r.exit_code, 0) << r.err;

  const Picture a = exported("A.SC5.png");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.colour_type, 3);
  EXPECT_EQ(a.bit_depth, 4);
  EXPECT_EQ(a.width, 256u);
  EXPECT_EQ(a.height, 212u);
  EXPECT_EQ(a.at(0, 0), (Rgb{255, 109, 36}));
  EXPECT_EQ(a.at(1, 0), (Rgb{0, 219, 146}));
  EXPECT_EQ(a.at(2, 0), (Rgb{0, 0, 0}));

  const Picture b = exported("B.SC8.png");
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.colour_type, 3);
  EXPECT_EQ(b.bit_depth, 8);
  EXPECT_EQ(b.width, 256u);
  EXPECT_EQ(b.height, 192u);
  EXPECT_EQ(b.at(0, 0), (Rgb{73, 182, 146}));
  EXPECT_EQ(b.at(1, 0), (Rgb{0, 0, 73}));
  EXPECT_EQ(b.at(2, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(b.at(255, 191), (Rgb{255, 255, 255}));

  const Picture c = exported("C.SCC.png");
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.colour_type, 2);
  EXPECT_EQ(c.width, 256u);
  EXPECT_EQ(c.height, 212u);
  const Rgb expected[] = {{8, 0, 0},     {16, 8, 8},    {24, 16, 16},  {33, 24, 24}, {255, 0, 255},
                          {255, 0, 255}, {255, 0, 255}, {255, 0, 255}, {0, 0, 8},    {0, 0, 8},
                          {0, 0, 8},     {0, 0, 8},     {0, 0, 0}};
  for (std::uint32_t x = 0; x < std::size(expected); ++x) EXPECT_EQ(c.at(x, 0), expected[x]) << x;
  EXPECT_EQ(c.at(255, 211), (Rgb{0, 0, 0}));
}

// SCREEN 7 keeps its shape with every line twice; a file shorter than its header is zeros below,
// and a palette table it does not reach leaves the power-on colours.
TEST_F(ExportTest, ScreenSevenLinesTwiceAndAShortFileZerosBelow) {
  Bytes seven(3 * 256);
  seven[0] = 0x12;
  seven[256] = 0x34;
  seven[2 * 256 + 255] = 0x02;
  write_file(dir_ / "D.SC7", dump(0xFA9F, seven));
  const RunResult r = run({"--export=out", "D.SC7"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const Picture d = exported("D.SC7.png");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.bit_depth, 4);
  EXPECT_EQ(d.width, 512u);
  EXPECT_EQ(d.height, 424u);
  const Rgb black{0, 0, 0}, green{36, 219, 36}, light{109, 255, 109}, blue{36, 36, 255};
  for (std::uint32_t y : {0u, 1u}) {
    EXPECT_EQ(d.at(0, y), black) << y;  // power-on entry 1
    EXPECT_EQ(d.at(1, y), green) << y;
  }
  for (std::uint32_t y : {2u, 3u}) {
    EXPECT_EQ(d.at(0, y), light) << y;
    EXPECT_EQ(d.at(1, y), blue) << y;
  }
  EXPECT_EQ(d.at(511, 5), green);
  EXPECT_EQ(d.at(511, 6), black);
  EXPECT_EQ(d.at(511, 423), black);
}

// The screen's switches change the screen, never the export; a palette file sets its colours.
TEST_F(ExportTest, ColourAndRatioSwitchesLeaveTheExportAsItIs) {
  Bytes eight(256 * 212);
  for (std::size_t i = 0; i < eight.size(); ++i) eight[i] = static_cast<std::uint8_t>(i * 7);
  write_file(dir_ / "E.SC8", dump(0xD3FF, eight));
  write_file(dir_ / "F.SC5", dump(0x69FF, Bytes(128, 0x11)));
  write_file(dir_ / "F.PL5", {0, 0, 0x70, 0x07});
  ASSERT_EQ(run({"--export=plain", "E.SC8"}).exit_code, 0);
  const RunResult r = run({"/m", "/d", "/p", "/f", "--export=out", "E.SC8", "F.SC5"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "out" / "E.SC8.png"), read_file(dir_ / "plain" / "E.SC8.png"));
  EXPECT_EQ(exported("F.SC5.png").at(0, 0), (Rgb{255, 255, 0}));
}

// Two path arguments with a file of the same name: the later one is NAME~2.png. A refused
// header writes nothing.
TEST_F(ExportTest, SameNamesTakeANumberAndARefusedHeaderWritesNothing) {
  fs::create_directories(dir_ / "one");
  fs::create_directories(dir_ / "two");
  write_file(dir_ / "one" / "P.SC8", dump(0xD3FF, Bytes(10, 0xFF)));
  write_file(dir_ / "two" / "P.SC8", dump(0xD3FF, Bytes(10, 0x1C)));
  write_file(dir_ / "two" / "Q.SC8", {0xFD, 0, 0, 0xFF, 0xD3, 0, 0, 0xFF});
  const RunResult r = run({"--export=out", "one/", "two/", "one/P.SC8"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(exported("P.SC8.png").at(0, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(exported("P.SC8~2.png").at(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(exported("P.SC8~3.png").at(0, 0), (Rgb{255, 255, 255}));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"P.SC8.png", "P.SC8~2.png", "P.SC8~3.png"}));
}

// A directory that cannot be had stops the run before anything is shown; a file that cannot be
// made is reported, the run goes on and ends with 1.
TEST_F(ExportTest, UnwritableDirectoryAndNameFailAsSnapshotsDo) {
  write_file(dir_ / "G.SC8", dump(0xD3FF, Bytes(10, 0xFF)));
  write_file(dir_ / "H.SC8", dump(0xD3FF, Bytes(10, 0x03)));
  write_file(dir_ / "file", {1});
  const RunResult refused = run({"--export=file/sub", "G.SC8"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("zelv: cannot use export directory file/sub: "), std::string::npos)
      << refused.err;

  fs::create_directories(dir_ / "out" / "G.SC8.png" / "taken");
  const RunResult r = run({"--export=out", "G.SC8", "H.SC8"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("zelv: cannot write out/G.SC8.png: "), std::string::npos) << r.err;
  EXPECT_EQ(exported("H.SC8.png").at(0, 0), (Rgb{0, 0, 255}));
  EXPECT_TRUE(fs::is_directory(dir_ / "out" / "G.SC8.png" / "taken"));
}

// To standard output: the PNG and nothing else there, the program's lines on standard error;
// exactly one entry over all path arguments.
TEST_F(ExportTest, StandardOutputTakesTheOnePictureAlone) {
  write_file(dir_ / "J.SC8", dump(0xD3FF, Bytes(10, 0xE0)));
  write_file(dir_ / "K.SC8", dump(0xD3FF, Bytes(10, 0xE0)));
  write_file(dir_ / "L.SC8", {0xFD, 0, 0, 0xFF, 0xD3, 0, 0});

  const RunResult one = run({"--export=-", "J.SC8"});
  EXPECT_EQ(one.exit_code, 0) << one.err;
  const Picture j = decoded(Bytes(one.out.begin(), one.out.end()));
  ASSERT_TRUE(j.ok);
  EXPECT_EQ(j.at(0, 0), (Rgb{0, 255, 0}));
  EXPECT_NE(one.err.find("J.SC8\n"), std::string::npos) << one.err;

  const RunResult two = run({"--export=-", "J.SC8", "K.SC8"});
  EXPECT_EQ(two.exit_code, 1);
  EXPECT_EQ(two.out, "");
  EXPECT_NE(two.err.find("zelv: --export=- writes one picture, but 2 files match"),
            std::string::npos)
      << two.err;
  EXPECT_EQ(two.err.find("J.SC8"), std::string::npos);

  for (const char* none : {"L.SC8", "M*.SC8"}) {
    const RunResult r = run({"--export=-", none});
    EXPECT_EQ(r.exit_code, 1) << none;
    EXPECT_EQ(r.out, "") << none;
    EXPECT_NE(r.err.find("zelv: no picture was written to standard output"), std::string::npos)
        << r.err;
  }
}

// SCREEN 2 at 256x192 in its table's colours, or the power-on ones when the table is not valid;
// SCREEN 6 with 4 colours and every line twice; SCREEN 10 with its palette pixels in the table's
// colours beside YJK pixels converted as the chip does.
TEST_F(ExportTest, NewKindsInTheirOwnColoursAndShape) {
  Bytes two(0x3800);
  two[0x0000] = 0x80, two[0x2000] = 0x21;  // bank 0, name 0, row 0: fg 2 at x 0, bg 1 after
  two[0x0800] = 0x01, two[0x2800] = 0x3F;  // bank 1: fg 3 at x 7, bg 15 before
  const std::uint8_t table[] = {0x00, 0x00, 0x70, 0x00, 0x03, 0x07, 0x13, 0x02};
  std::copy(std::begin(table), std::end(table), two.begin() + 0x1B80);
  two[0x1B80 + 30] = 0x77, two[0x1B80 + 31] = 0x07;
  write_file(dir_ / "T.SC2", dump(0x37FF, two));
  two[0x1B80 + 6] = 0x1B;  // bit 3 of entry 3's first byte: no valid table
  write_file(dir_ / "U.SC4", dump(0x37FF, two));

  Bytes six(0x7680 + 32);
  six[0] = 0x1B;  // 0 1 2 3
  const std::uint8_t six_table[] = {0x00, 0x00, 0x70, 0x00, 0x00, 0x07, 0x07, 0x00};
  std::copy(std::begin(six_table), std::end(six_table), six.begin() + 0x7680);
  write_file(dir_ / "W.SC6", dump(0x769F, six));

  Bytes ten(0xFA80 + 32);
  const std::uint8_t group[] = {0x80, 0xF8, 0x08, 0x20};  // Y 16, entry 15, entry 0, Y 4; J = K = 0
  std::copy(std::begin(group), std::end(group), ten.begin());
  ten[0xFA80] = 0x13, ten[0xFA81] = 0x02;  // entry 0: 1, 2, 3
  ten[0xFA9E] = 0x77, ten[0xFA9F] = 0x00;  // entry 15: 7, 0, 7
  write_file(dir_ / "X.SCA", dump(0xFA9F, ten));
  ten.resize(256 * 212);  // ends before its table: the power-on colours
  write_file(dir_ / "Y.scb", dump(0xD3FF, ten));

  const RunResult r = run({"--export=out", "T.SC2", "U.SC4", "W.SC6", "X.SCA", "Y.scb"});
  EXPECT_EQ(r.exit_code, 0) << r.err;

  const Picture t = exported("T.SC2.png");
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.colour_type, 3);
  EXPECT_EQ(t.bit_depth, 4);
  EXPECT_EQ(t.width, 256u);
  EXPECT_EQ(t.height, 192u);
  EXPECT_EQ(t.at(0, 0), (Rgb{0, 255, 109}));
  EXPECT_EQ(t.at(1, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(t.at(8, 0), (Rgb{0, 255, 109}));
  EXPECT_EQ(t.at(0, 64), (Rgb{255, 255, 255}));
  EXPECT_EQ(t.at(7, 64), (Rgb{36, 73, 109}));
  const Picture u = exported("U.SC4.png");
  ASSERT_TRUE(u.ok);
  EXPECT_EQ(u.at(0, 0), (Rgb{36, 219, 36}));
  EXPECT_EQ(u.at(1, 0), (Rgb{0, 0, 0}));

  const Picture w = exported("W.SC6.png");
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.colour_type, 3);
  EXPECT_EQ(w.bit_depth, 2);
  EXPECT_EQ(w.width, 512u);
  EXPECT_EQ(w.height, 424u);
  const Rgb six_expected[] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (std::uint32_t x = 0; x < 4; ++x) {
    EXPECT_EQ(w.at(x, 0), six_expected[x]) << x;
    EXPECT_EQ(w.at(x, 1), six_expected[x]) << x;
  }
  EXPECT_EQ(w.at(1, 2), (Rgb{0, 0, 0}));

  const Picture x = exported("X.SCA.png");
  ASSERT_TRUE(x.ok);
  EXPECT_EQ(x.colour_type, 2);
  EXPECT_EQ(x.width, 256u);
  EXPECT_EQ(x.height, 212u);
  const Rgb ten_expected[] = {{132, 132, 165}, {255, 0, 255}, {36, 73, 109}, {33, 33, 41}};
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(x.at(i, 0), ten_expected[i]) << i;
  const Picture y = exported("Y.scb.png");
  ASSERT_TRUE(y.ok);
  EXPECT_EQ(y.at(1, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(y.at(2, 0), (Rgb{0, 0, 0}));
}

// A packed SCREEN 8 file: each rule of the runs, a file longer than the buffer whose picture ends
// before it does, streams that end inside a run; a wrong end address keeps the file refused.
TEST_F(ExportTest, RunLengthFilesAsTheirUnpackedPicture) {
  const auto packed = [](const Bytes& stream, int end_delta = 0) {
    Bytes bytes(7 + stream.size(), 0);
    const int end = static_cast<int>(stream.size()) + end_delta;
    bytes[0] = 0xFD;
    bytes[3] = static_cast<std::uint8_t>(end & 0xFF);
    bytes[4] = static_cast<std::uint8_t>(end >> 8);
    std::copy(stream.begin(), stream.end(), bytes.begin() + 7);
    return bytes;
  };
  // 256 and 44 of 0x1C, a literal 0xE3, 5 of 0x03, the literal 0x10.
  const Bytes runs = {0, 0, 0x1C, 0, 44, 0x1C, 0xE3, 5, 0x03, 0x10};
  write_file(dir_ / "R.SC8", packed(runs));
  write_file(dir_ / "S.SC8", packed(runs, 1));
  Bytes literal(65000 - 7, 0x20);
  literal[256 * 212 - 1] = 0xFF;
  write_file(dir_ / "L.SC8", packed(literal));
  write_file(dir_ / "E.SC8", packed({0x1C, 0x1C, 0, 7}));
  write_file(dir_ / "Z.SC8", packed({0xE3, 0}));

  const RunResult r = run({"--export=out", "R.SC8", "S.SC8", "L.SC8", "E.SC8", "Z.SC8"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.out.find("S.SC8\nZELV Error"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "out" / "S.SC8.png"));

  const Picture p = exported("R.SC8.png");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.width, 256u);
  EXPECT_EQ(p.height, 212u);
  EXPECT_EQ(p.at(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(p.at(43, 1), (Rgb{255, 0, 0}));
  EXPECT_EQ(p.at(44, 1), (Rgb{0, 255, 255}));
  EXPECT_EQ(p.at(45, 1), (Rgb{0, 0, 255}));
  EXPECT_EQ(p.at(49, 1), (Rgb{0, 0, 255}));
  EXPECT_EQ(p.at(50, 1), (Rgb{146, 0, 0}));
  EXPECT_EQ(p.at(51, 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(p.at(255, 211), (Rgb{0, 0, 0}));

  const Picture l = exported("L.SC8.png");
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.height, 212u);
  EXPECT_EQ(l.at(0, 0), (Rgb{0, 36, 0}));
  EXPECT_EQ(l.at(255, 211), (Rgb{255, 255, 255}));

  const Picture e = exported("E.SC8.png");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.at(1, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(e.at(2, 0), (Rgb{0, 0, 0}));
  const Picture z = exported("Z.SC8.png");
  ASSERT_TRUE(z.ok);
  EXPECT_EQ(z.at(0, 0), (Rgb{0, 255, 255}));
  EXPECT_EQ(z.at(1, 0), (Rgb{0, 0, 0}));
}

TEST_F(ExportTest, StandardOutputFullOrClosedFails) {
  write_file(dir_ / "J.SC8", dump(0xD3FF, Bytes(10, 0xE0)));
  struct Case {
    std::string redirection, reason;
  };
  for (const Case& c :
       {Case{">/dev/full", "No space left on device"}, Case{">&-", "Bad file descriptor"}}) {
    RunSetup setup;
    setup.cwd = dir_;
    const RunResult r =
        run_command({"/bin/sh", "-c",
                     std::string("\"") + ZELV_BINARY +
                         "\" --display=none --verbose --export=- J.SC8 " + c.redirection},
                    setup);
    EXPECT_EQ(r.exit_code, 1) << c.redirection;
    EXPECT_NE(r.err.find("zelv: cannot write standard output: " + c.reason), std::string::npos)
        << r.err;
  }
}

// A terminal is refused the PNG before anything is shown; standard input and error on one are
// no reason to refuse it.
TEST_F(ExportTest, StandardOutputOnATerminalIsRefused) {
  write_file(dir_ / "J.SC8", dump(0xD3FF, Bytes(10, 0xE0)));
  RunSetup setup;
  setup.cwd = dir_;
  setup.terminal = PtySize{};
  const std::string zelv =
      std::string("\"") + ZELV_BINARY + "\" --display=none --verbose --export=- J.SC8";
  const RunResult on_terminal = run_command({"/bin/sh", "-c", zelv}, setup);
  EXPECT_EQ(on_terminal.exit_code, 1);
  EXPECT_EQ(on_terminal.out,
            "zelv: cannot export to standard output: standard output is a terminal\r\n");
  const RunResult to_file = run_command({"/bin/sh", "-c", zelv + " >J.png"}, setup);
  EXPECT_EQ(to_file.exit_code, 0) << to_file.out;
  EXPECT_EQ(to_file.out, "J.SC8\r\n");
  EXPECT_TRUE(decoded(read_file(dir_ / "J.png")).ok);
}

}  // namespace
}  // namespace zelv::testing

namespace zelv::testing {
namespace {

// Nothing shows the screen of a headless export, so it is not drawn: what is written and said
// must be what a run that shows it (through its snapshots) writes and says.
TEST_F(ExportTest, UnseenScreenChangesNoOutput) {
  write_file(dir_ / "A.SC8", samples::screen8_photo(7));
  write_file(dir_ / "B.SCC", samples::screen12_photo(8));
  write_file(dir_ / "C.SC5", samples::screen5_colour_bars());
  const std::vector<std::string> pictures = {"/d", "/r", "A.SC8", "B.SCC", "C.SC5"};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), pictures.begin(), pictures.end());
    return args;
  };
  const RunResult unseen = run(with({"--export=unseen"}));
  const Bytes unseen_rgb = read_file(dir_ / "A.rgb");
  fs::remove(dir_ / "A.rgb");
  const RunResult seen = run(with({"--export=seen", "--snapshot=snaps"}));
  EXPECT_EQ(unseen.exit_code, 0) << unseen.err;
  EXPECT_EQ(unseen.out, seen.out);
  EXPECT_EQ(unseen.err, seen.err);
  EXPECT_EQ(unseen_rgb, read_file(dir_ / "A.rgb"));
  for (const char* name : {"A.SC8.png", "B.SCC.png", "C.SC5.png"}) {
    EXPECT_EQ(read_file(dir_ / "unseen" / name), read_file(dir_ / "seen" / name)) << name;
  }
}

// A SCREEN 7 dump of the whole video memory with one 8x8 sprite in palette entry 14, and a SCREEN
// 2 dump without a palette table: --sprites draws the one, --palette=msx1 colours the other.
TEST_F(ExportTest, SpritesAndTheMsx1ColoursWhenAsked) {
  Bytes seven(0xFAA0);
  seven[0xFA00] = 9;  // first line 10, x 20
  seven[0xFA01] = 20;
  seven[0xFA04] = 216;
  seven[0xF800] = 14;
  seven[0xF000] = 0x80;
  seven[0xFA80 + 28] = 0x70;
  seven[0xFA80 + 29] = 0x07;
  write_file(dir_ / "S.SC7", dump(0xFA9F, seven));
  Bytes two(0x4000);
  two[0] = 0xFF;       // pattern 0's first row
  two[0x2000] = 0x40;  // in colour 4 on colour 0
  write_file(dir_ / "T.SC2", dump(0x3FFF, two));

  ASSERT_EQ(run({"--export=out", "S.SC7", "T.SC2"}).exit_code, 0);
  const Picture plain = exported("S.SC7.png");
  ASSERT_TRUE(plain.ok);
  EXPECT_EQ(plain.at(40, 20), (Rgb{0, 0, 0}));
  EXPECT_EQ(exported("T.SC2.png").at(0, 0), (Rgb{36, 36, 255}));  // power-on 1, 1, 7

  const RunResult r = run({"--sprites=8", "--palette=msx1", "--export=out", "S.SC7", "T.SC2"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Picture sprite = exported("S.SC7.png");
  ASSERT_TRUE(sprite.ok);
  for (const auto& [x, y] : {std::pair{40, 20}, {41, 20}, {40, 21}, {41, 21}}) {
    EXPECT_EQ(sprite.at(x, y), (Rgb{255, 255, 0})) << x << " " << y;
  }
  EXPECT_EQ(sprite.at(39, 20), (Rgb{0, 0, 0}));
  EXPECT_EQ(sprite.at(42, 20), (Rgb{0, 0, 0}));
  EXPECT_EQ(sprite.at(40, 22), (Rgb{0, 0, 0}));
  const Picture tms = exported("T.SC2.png");
  ASSERT_TRUE(tms.ok);
  EXPECT_EQ(tms.at(0, 0), (Rgb{89, 85, 224}));
  EXPECT_EQ(tms.at(0, 1), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace zelv::testing

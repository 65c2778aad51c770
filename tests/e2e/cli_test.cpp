#include <gtest/gtest.h>
#include <libdeflate.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "sample_dumps.hpp"
#include "support/e2e_fixture.hpp"
#include "support/expected_output.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"

namespace zelv {
namespace {

using testing::read_png;
using testing::run_zelv;
using testing::RunSetup;

using testing::kUnsupported;
using testing::kUsage;

// Auto on pipes, nothing asked to be saved.
const std::string kNothingShown =
    "zelv: no desktop or terminal to show the pictures on; --snapshot=DIR or --export=DIR saves "
    "them\n";

class Cli : public testing::InDirectory {};

TEST_F(Cli, UsageIsTheNineteenLinesByteForByte) {
  for (const char* help : {"-h", "/?", "-H"}) {
    const auto r = run_zelv({"PIC.SC5", help, "/z"}, in_dir());
    EXPECT_EQ(r.out, kUsage);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
  }
}

TEST_F(Cli, HelpIsItsTextByteForByte) {
  const auto help = run_zelv({"--help"}, in_dir());
  const auto golden =
      testing::read_file(std::filesystem::path(ZELV_SOURCE_DIR) / "tests/golden/help.txt");
  EXPECT_EQ(help.out, std::string(golden.begin(), golden.end()));
  EXPECT_EQ(help.exit_code, 0);
}

// The switches, options and keys are checked against their tables (tests/driver); the values of
// the display and terminal choices here.
TEST_F(Cli, HelpAndManualPageNameEveryDisplayAndTerminalChoice) {
  const auto help = run_zelv({"--help", "/z"}, in_dir());
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage: zelv ")) << help.out;
  EXPECT_TRUE(help.out.ends_with("man zelv\n")) << help.out;
  EXPECT_EQ(help.out.find(kUsage.substr(0, 20)), std::string::npos) << "the Japanese text is /h's";
  std::size_t longest = 0;
  for (std::size_t at = 0, end; (end = help.out.find('\n', at)) != std::string::npos;
       at = end + 1) {
    longest = std::max(longest, end - at);
  }
  EXPECT_LE(longest, 80u);

  const auto page = testing::read_file(std::filesystem::path(ZELV_SOURCE_DIR) / "docs/zelv.1");
  const std::string manual(page.begin(), page.end());
  for (const char* mode :
       {"auto", "window", "terminal", "none", "kitty", "sixel", "iterm", "symbols"}) {
    EXPECT_NE(help.out.find(mode), std::string::npos) << mode;
    EXPECT_NE(manual.find(std::string(".B ") + mode + "\n"), std::string::npos) << mode;
  }
}

TEST_F(Cli, VersionNamesTheLicenceAndTheLibrariesOfTheBuild) {
  const auto version = run_zelv({"--version"}, in_dir());
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("zelv " ZELV_VERSION "\n")) << version.out;
  EXPECT_NE(version.out.find("MIT"), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("libdeflate " LIBDEFLATE_VERSION_STRING), std::string::npos)
      << version.out;
  for (const char* library : {"SDL2 ", "chafa "}) {
    const std::size_t at = version.out.find(library);
    ASSERT_NE(at, std::string::npos) << library << version.out;
    const std::string number = version.out.substr(at + std::strlen(library), 3);
    EXPECT_TRUE(number.size() == 3 && std::isdigit(static_cast<unsigned char>(number[0])) &&
                number[1] == '.' && std::isdigit(static_cast<unsigned char>(number[2])))
        << library << version.out;
  }
}

TEST_F(Cli, BadSwitchGoesToStandardOutputWithExitCodeOne) {
  const auto r = run_zelv({"--verbose", "PIC.SC5", "-", "/h"}, in_dir());
  EXPECT_EQ(r.out, "\nMSX Error : [-]オプションが間違っています。( /h でヘルプ)\n");
  EXPECT_EQ(r.err, "zelv: -: not a switch\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(run_zelv({"/q", "--verbose"}, in_dir()).out,
            "\nMSX Error : [/q]オプションが間違っています。( /h でヘルプ)\n");
}

// Where no screen is, standard error alone names it, and standard output stays the picture's.
TEST_F(Cli, BadSwitchIsNamedOnStandardErrorWithWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--export=-", "--fit=0", "A.SC8"}, "zelv: --fit=0: SIZE is 1 to 4096\n"},
      {{"--fit=0", "--export=-", "A.SC8"}, "zelv: --fit=0: SIZE is 1 to 4096\n"},
      {{"--export=out", "--delay=0"},
       "zelv: --delay=0: SECONDS is a number above 0, at most 86400\n"},
      {{"--display=foo", "--export=-"},
       "zelv: --display=foo: MODE is auto, window, terminal or none\n"},
      {{"--display=none", "--terminal=x"},
       "zelv: --terminal=x: FORM is kitty, sixel, iterm, symbols or auto\n"},
      {{"--display=none", "--export="}, "zelv: --export=: DIR is missing\n"},
      {{"--display=none", "--snapshot="}, "zelv: --snapshot=: DIR is missing\n"},
      {{"--display=none", "--contact-sheet="}, "zelv: --contact-sheet=: FILE is missing\n"},
      {{"--display=none", "--colour"}, "zelv: --colour: not an option\n"},
      {{"--display=none", "--recursive=yes"}, "zelv: --recursive=yes: not an option\n"},
      {{"--display=none", "/z", "--fit=0"}, "zelv: /z: not a switch\n"},
  };
  for (const Case& c : cases) {
    const auto r = run_zelv(c.args, in_dir());
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
    EXPECT_EQ(r.exit_code, 1) << c.args[0];
  }
  // With the picture on standard output, the texts asked for go to standard error.
  for (const char* asked : {"/h", "--help", "--version"}) {
    const auto r = run_zelv({asked, "--export=-"}, in_dir());
    EXPECT_EQ(r.out, "") << asked;
    EXPECT_NE(r.err, "") << asked;
    EXPECT_EQ(r.exit_code, 0) << asked;
  }
}

TEST_F(Cli, MissingPathEndsWithTheBlankLineAfterTheError) {
  for (auto args :
       {std::vector<std::string>{"--verbose"}, std::vector<std::string>{"/d", "", "--verbose"}}) {
    const auto r = run_zelv(args, in_dir());
    EXPECT_EQ(r.out, "ZELV Error : ファイル名がありません。\n\n");
    EXPECT_EQ(r.err, kNothingShown + "zelv: no file named\n");
    EXPECT_EQ(r.exit_code, 1);
  }
}

TEST_F(Cli, NoMatchIsReportedAndTheRunEndsWithTwo) {
  std::filesystem::create_directory(dir_ / "ONLY.SC5");
  const auto r = run_zelv({"--verbose", "*.SC5"}, in_dir());
  EXPECT_EQ(r.out, "ZELV Error : 該当するファイルがありません。\n");
  EXPECT_EQ(r.err, kNothingShown + "zelv: *.SC5: no file matches\n");
  EXPECT_EQ(r.exit_code, testing::kEntryNotShown);
  // Pictures that are saved are not lost on a machine without a screen.
  const auto saved = run_zelv({"--snapshot=out", "*.SC5", "missing/", "nope.sc5"}, in_dir());
  EXPECT_EQ(saved.out, "");
  EXPECT_EQ(saved.err,
            "zelv: *.SC5: no file matches\nzelv: missing/: no such file or directory\n"
            "zelv: nope.sc5: no such file or directory\n");
  EXPECT_EQ(run_zelv({"--verbose", "missing/"}, in_dir()).out,
            "ZELV Error : 該当するファイルがありません。\n");
}

// As in a script or a Makefile: a folder exported prints nothing on success, and one line for
// each failure; a picture without its palette file is no failure.
TEST_F(Cli, ARunWithoutAScreenWritesOnlyItsFailures) {
  testing::write_file(dir_ / "A.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "G.SC8", samples::screen8_gradient());
  testing::write_file(dir_ / "BAD.SC8", samples::bad_header());
  for (const char* run : {"--export=out", "--snapshot=snaps", "--display=none"}) {
    const auto fine = run_zelv({run, "A.SC5", "G.SC8"}, in_dir());
    EXPECT_EQ(fine.out, "") << run;
    EXPECT_EQ(fine.err, "") << run;
    EXPECT_EQ(fine.exit_code, 0) << run;
    const auto failing = run_zelv({run, "A.SC5", "BAD.SC8", "nope.sc5", "*.SC7"}, in_dir());
    EXPECT_EQ(failing.out, "") << run;
    EXPECT_EQ(failing.err, testing::not_a_picture("BAD.SC8") +
                               "zelv: nope.sc5: no such file or directory\n"
                               "zelv: *.SC7: no file matches\n")
        << run;
    EXPECT_EQ(failing.exit_code, testing::kEntryNotShown) << run;
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out/A.SC5.png"));
  // --verbose: as a screen would show it.
  const auto verbose = run_zelv({"--export=out", "--verbose", "A.SC5", "BAD.SC8"}, in_dir());
  EXPECT_EQ(verbose.out, "A.SC5\nBAD.SC8\n" + testing::kUnsupported);
  EXPECT_EQ(verbose.err, testing::cannot_open("A.PL5") + testing::not_a_picture("BAD.SC8"));
}

// The README's first command: the samples all show.
TEST_F(Cli, TheSamplesAllShow) {
  ASSERT_EQ(
      std::system((std::string(ZELV_MAKE_SAMPLES) + " " + (dir_ / "samples").string()).c_str()), 0);
  const auto r = run_zelv({"--display=none", "samples/"}, in_dir());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 0);
}

TEST_F(Cli, EveryEntryOfADirectoryInNameOrderWithItsMessages) {
  testing::write_file(dir_ / "B.SC8", samples::screen8_gradient());
  testing::write_file(dir_ / "A.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "C.SC8", samples::bad_header());
  testing::write_file(dir_ / "D.TXT", samples::screen8_gradient());
  testing::write_file(dir_ / "E", {0xFE, 0, 0});
  const auto r = run_zelv({"--display=none", "--verbose", "./"}, in_dir());
  EXPECT_EQ(r.out, "./A.SC5\n./B.SC8\n./C.SC8\n" + kUnsupported + "./D.TXT\n" + kUnsupported +
                       "./E\n" + kUnsupported);
  EXPECT_EQ(r.err, "./A.PL5:が、オープン出来ませんでした。\n" + testing::not_a_picture("./C.SC8") +
                       testing::not_a_picture("./D.TXT") + testing::not_a_picture("./E"));
  EXPECT_EQ(r.exit_code, testing::kEntryNotShown);
}

TEST_F(Cli, EachPathArgumentIsShownInTurn) {
  std::filesystem::create_directory(dir_ / "p");
  testing::write_file(dir_ / "p/X.SC8", samples::screen8_gradient());
  testing::write_file(dir_ / "Y.SC8", samples::screen8_gradient());
  const auto r = run_zelv(
      {"--display=none", "--verbose", "--snapshot=out", "y.sc8", "none.SC8", "p"}, in_dir());
  EXPECT_EQ(r.out, "Y.SC8\nZELV Error : 該当するファイルがありません。\np/X.SC8\n");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out/0001-Y.SC8.png"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out/0002-X.SC8.png"));
}

TEST_F(Cli, UnopenableDumpPrintsUsageThenTheOpenMessage) {
  std::filesystem::create_symlink(dir_ / "gone", dir_ / "L.SC8");
  const auto r = run_zelv({"--display=none", "--verbose", "/k", "*.SC8"}, in_dir());
  EXPECT_EQ(r.out, "L.SC8\n" + kUsage + "\a\n");
  EXPECT_EQ(r.err, "L.SC8:が、オープン出来ませんでした。\n" +
                       testing::failed_entry("L.SC8", "cannot open: No such file or directory"));
  EXPECT_EQ(r.exit_code, testing::kEntryNotShown);
}

TEST_F(Cli, WaitStepRingsAndTakesOneKeyPerEntry) {
  testing::write_file(dir_ / "A.SC8", samples::screen8_gradient());
  testing::write_file(dir_ / "B.XYZ", samples::screen8_gradient());
  // Keys typed ahead are first used up by the per-line polls of the picture, then by the waits.
  RunSetup setup = in_dir();
  setup.input = "q";
  auto r = run_zelv({"--display=none", "--verbose", "-k", "*.*"}, setup);
  EXPECT_EQ(r.out, "A.SC8\n\a\nB.XYZ\n" + kUnsupported + "\a\n");
  EXPECT_EQ(r.exit_code, testing::kEntryNotShown);
  // With no standard input at all the waits go on at once.
  setup.input.clear();
  setup.no_input = true;
  r = run_zelv({"--display=none", "--verbose", "/k", "*.*"}, setup);
  EXPECT_EQ(r.out, "A.SC8\n\a\nB.XYZ\n" + kUnsupported + "\a\n");
  EXPECT_EQ(r.exit_code, testing::kEntryNotShown);
}

TEST_F(Cli, SnapshotIsTheIndexedScreenWithTheTextLayer) {
  testing::write_file(dir_ / "A.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "A.PL5", samples::screen5_bars_palette_file());
  const auto r = run_zelv({"--display=none", "--verbose", "--snapshot=new/dir", "A.SC5"}, in_dir());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto png = read_png(dir_ / "new/dir/0001-A.SC5.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 640u);
  EXPECT_EQ(png.height, 400u);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, 3);
  ASSERT_EQ(png.palette.size(), 17u);
  EXPECT_EQ(png.palette[16], (std::array<std::uint8_t, 3>{255, 255, 255}));
  // Palette file entry 1 is MSX (7, 6, 5): display levels 15, 13, 11, written as 17 v.
  EXPECT_EQ(png.palette[1], (std::array<std::uint8_t, 3>{255, 221, 187}));
  // The path "A.SC5" on the first text row: Unifont's "A" has its apex at rows 4-5, columns 3-4.
  std::size_t text_pixels = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 40; ++x) text_pixels += png.indices[y * 640 + x] == 16;
  }
  EXPECT_GT(text_pixels, 20u);
  EXPECT_EQ(png.indices[4 * 640 + 3], 16);
  EXPECT_EQ(png.indices[2 * 640 + 3], 0);  // above the glyph: the bar's colour 0 shows
  // Below the text the graphics: bar 15 of the first picture line starts at column 15 * 40.
  EXPECT_EQ(png.indices[100 * 640 + 600], 15);
  EXPECT_EQ(png.indices[399 * 640 + 600], 0);  // rows below the picture stay index 0
}

TEST_F(Cli, SnapshotThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  for (const char* name : {"A.SC8", "B.SC8", "C.SC8"}) {
    testing::write_file(dir_ / name, samples::screen8_gradient());
  }
  std::filesystem::create_directories(dir_ / "out/0002-B.SC8.png");  // in the way of the file
  const auto r = run_zelv({"--display=none", "--verbose", "--snapshot=out", "*.SC8"}, in_dir());
  EXPECT_EQ(r.out, "A.SC8\nB.SC8\nC.SC8\n");
  EXPECT_EQ(r.err, "zelv: cannot write out/0002-B.SC8.png: Is a directory\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(read_png(dir_ / "out/0001-A.SC8.png").ok);
  EXPECT_TRUE(read_png(dir_ / "out/0003-C.SC8.png").ok);
}

TEST_F(Cli, SnapshotDirectoryThatCannotBeMadeEndsTheRun) {
  testing::write_file(dir_ / "file", {1});
  const auto r =
      run_zelv({"--display=none", "--verbose", "--snapshot=file/sub", "A.SC5"}, in_dir());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("file/sub"), std::string::npos);
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace zelv

namespace zelv {
namespace {

// A Shift-JIS locale built for the test alone, so the machine's own locales stay as they are.
std::filesystem::path shift_jis_locale_dir() {
  static const std::filesystem::path dir = [] {
    const auto d = testing::fresh_dir("locale");
    const std::string command =
        "localedef --no-archive --no-warnings=ascii -f SHIFT_JIS -i ja_JP " +
        (d / "ja_JP.SJIS").string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "localedef could not build ja_JP.SJIS";
    return d;
  }();
  return dir;
}

TEST(CliShiftJis, MessagesAreWrittenInShiftJisWhereTheLocaleAsksForIt) {
  const auto dir = testing::fresh_dir("sjis");
  testing::RunSetup setup;
  setup.cwd = dir;
  setup.env = {"LOCPATH=" + shift_jis_locale_dir().string(), "LC_ALL=ja_JP.SJIS"};
  const auto r = testing::run_zelv({"--verbose", "none.SC5"}, setup);
  // 該当するファイルがありません。 in CP932
  EXPECT_EQ(r.out,
            "ZELV Error : \x8A\x59\x93\x96\x82\xB7\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA"
            "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42\n");
  const auto usage = testing::run_zelv({"/h"}, setup);
  EXPECT_NE(usage.out.find("\n\x81\x40\x81\x40\x81\x40\x81\x40    \x81\x40"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelv

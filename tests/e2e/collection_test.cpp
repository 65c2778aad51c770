// Collections as users give them: names expanded by the shell, wildcards, names with a colon,
// a backslash or a wildcard in them, palette files in either case and .rgb files written beside the
// pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_dumps.hpp"
#include "support/e2e_fixture.hpp"
#include "support/expected_output.hpp"
#include "support/run_binary.hpp"

namespace zelv {
namespace {

namespace fs = std::filesystem;

using testing::cannot_open;
using testing::kNoMatch;
using testing::kUnsupported;
using testing::run_zelv;
using testing::RunSetup;

class Collection : public testing::InDirectory {
 protected:
  testing::RunResult zelv(std::vector<std::string> args) const { return headless(args); }
};

// What a shell gives for "pics/*.*": every name, in byte order, hidden ones left out.
std::vector<std::string> expanded(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name[0] != '.') names.push_back(prefix + name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Collection, NamesFromTheShellShowWhatThePatternShows) {
  fs::create_directory(dir_ / "pics");
  for (int i = 0; i < 12; ++i) {
    const auto sample = samples::collection_picture(i);
    testing::write_file(dir_ / "pics" / sample.name, sample.bytes);
  }
  testing::write_file(dir_ / "pics/p00000.pl5", samples::screen5_bars_palette_file());
  testing::write_file(dir_ / "pics/BROKEN.SC8", samples::bad_header());
  testing::write_file(dir_ / "pics/.hidden.SC8", samples::screen8_gradient());
  fs::create_symlink(dir_ / "pics/gone", dir_ / "pics/LINK.SC8");

  const auto quoted = zelv({"pics/*.*"});
  ASSERT_EQ(quoted.exit_code, 2);
  ASSERT_NE(quoted.out.find("pics/BROKEN.SC8\n" + kUnsupported), std::string::npos);
  ASSERT_NE(quoted.err.find(cannot_open("pics/LINK.SC8")), std::string::npos);
  // The pattern leaves the palette file to its picture; named by itself it would be tried.
  std::vector<std::string> named = expanded(dir_ / "pics", "pics/");
  std::erase(named, "pics/p00000.pl5");
  const auto from_shell = zelv(named);
  EXPECT_EQ(from_shell.out, quoted.out);
  EXPECT_EQ(from_shell.err, quoted.err);
  EXPECT_EQ(from_shell.exit_code, 2);
}

TEST_F(Collection, NameWithoutWildcardsIsTheExactFileElseItsCaseVariants) {
  for (const char* name : {"A.SC8", "a.sc8", "Only.sc8"}) {
    testing::write_file(dir_ / name, samples::screen8_gradient());
  }
  fs::create_directory(dir_ / "DIR.SC8");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"A.SC8"}, "A.SC8\n", ""},
      {{"a.sc8"}, "a.sc8\n", ""},
      {{"A.sc8"}, "A.SC8\na.sc8\n", ""},
      {{"ONLY.SC8", "only.sc8"}, "Only.sc8\nOnly.sc8\n", ""},
      {{"NONE.SC8", "dir.sc8", "Only.sc8"},
       kNoMatch + kNoMatch + "Only.sc8\n",
       "zelv: NONE.SC8: no such file or directory\nzelv: dir.sc8: no such file or directory\n"},
  };
  for (const Case& c : cases) {
    const auto r = zelv(c.args);
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}

// A name that is there is that file; only a name that is not is a pattern.
TEST_F(Collection, StarInANameIsMatchedByTheStarOfThePattern) {
  for (const char* name : {"*A.SC8", "*XA.SC8", "B*.SC8", "B.SC8", "[1].SC8", "1.SC8"}) {
    testing::write_file(dir_ / name, samples::screen8_gradient());
  }
  struct Case {
    const char* pattern;
    std::string out;
  };
  const Case cases[] = {
      {"*A.SC8", "*A.SC8\n"},      {"*A.sc8", "*A.SC8\n*XA.SC8\n"},
      {"B*", "B*.SC8\nB.SC8\n"},   {"B\\*.SC8", kNoMatch},  // no escapes, and no directory part
      {"B*.*", "B*.SC8\nB.SC8\n"}, {"?*.SC8", "*A.SC8\n*XA.SC8\n1.SC8\nB*.SC8\nB.SC8\n[1].SC8\n"},
      {"[1].SC8", "[1].SC8\n"},
  };
  for (const Case& c : cases) {
    const auto r = zelv({c.pattern});
    EXPECT_EQ(r.out, c.out) << c.pattern;
    EXPECT_EQ(r.err, c.out == kNoMatch ? "zelv: B\\*.SC8: no file matches\n" : "") << c.pattern;
  }
}

// "x:" lists the directory "x:": its files, palette files and .rgb files are the ones in it,
// whatever files of names beginning "x:" the current directory has.
// A colon and a backslash are bytes of a name, as a Shift-JIS character's second byte 0x5C is.
TEST_F(Collection, EveryNameThatIsThereIsItself) {
  const std::string sjis = "\x95\x5C\x8E\xA6.SC8";  // 表示.SC8
  for (const std::string& name : std::vector<std::string>{"shot 12:30.SC8", "back\\slash.SC8",
                                                          "x?.SC8", "xy.SC8", "x:IN.SC8", sjis}) {
    testing::write_file(dir_ / name, samples::screen8_gradient());
  }
  fs::create_directory(dir_ / "x:");
  testing::write_file(dir_ / "x:/IN.SC8", samples::bad_header());
  struct Case {
    std::string argument;
    std::string out;
  };
  const Case cases[] = {
      {"shot 12:30.SC8", "shot 12:30.SC8\n"},
      {"back\\slash.SC8", "back\\slash.SC8\n"},
      {sjis, sjis + "\n"},
      {"x?.SC8", "x?.SC8\n"},
      {"x?.sc8", "x?.SC8\nxy.SC8\n"},
      {"x:IN.SC8", "x:IN.SC8\n"},
      {"./x:IN.SC8", "./x:IN.SC8\n"},
  };
  for (const Case& c : cases) {
    const auto r = zelv({c.argument});
    EXPECT_EQ(r.out, c.out) << c.argument;
    EXPECT_EQ(r.err, "") << c.argument;
    EXPECT_EQ(r.exit_code, 0) << c.argument;
  }
  const auto in_dir = zelv({"x:"});
  EXPECT_EQ(in_dir.out, "x:/IN.SC8\n" + kUnsupported);
  EXPECT_EQ(in_dir.exit_code, testing::kEntryNotShown);
}

// Two entries of one base name beside one place: the later takes X~2.rgb; an entry shown again
// writes its own again.
TEST_F(Collection, RgbFilesOfOneNameTakeTheNextNumber) {
  fs::create_directories(dir_ / "d1");
  fs::create_directories(dir_ / "d2");
  testing::write_file(dir_ / "d1/X.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "d2/X.SC5", samples::screen8_gradient());
  testing::write_file(dir_ / "X.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "X.SC8", samples::screen8_gradient());
  ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && zip -q c.zip d1/X.SC5 d2/X.SC5").c_str()),
            0);
  const auto alone = [&](const std::string& picture) {
    EXPECT_EQ(zelv({"/r", picture}).exit_code, 0) << picture;
    auto bytes = testing::read_file(dir_ / "X.rgb");
    fs::remove(dir_ / "X.rgb");
    return bytes;
  };
  const auto bars = alone("X.SC5"), fixed = alone("X.SC8");
  ASSERT_NE(bars, fixed);
  EXPECT_EQ(zelv({"/r", "X.SC5", "X.SC8", "X.SC5"}).exit_code, 0);
  EXPECT_EQ(testing::read_file(dir_ / "X.rgb"), bars);
  EXPECT_EQ(testing::read_file(dir_ / "X~2.rgb"), fixed);
  EXPECT_FALSE(fs::exists(dir_ / "X~3.rgb"));
  const auto second = alone("c.zip/d2/X.SC5");
  ASSERT_NE(second, bars);
  EXPECT_EQ(zelv({"/r", "c.zip/d1/X.SC5", "c.zip/d2/X.SC5"}).exit_code, 0);
  EXPECT_EQ(testing::read_file(dir_ / "X.rgb"), bars);
  EXPECT_EQ(testing::read_file(dir_ / "X~2.rgb"), second);
}

// --tree: each export and snapshot below the folders its file lies in under its argument, a disk
// image or archive among them; without it, one folder, a later name taking ~2.
TEST_F(Collection, TreeKeepsTheFoldersBelowEachArgument) {
  fs::create_directories(dir_ / "c/games/a");
  fs::create_directories(dir_ / "c/games/b");
  testing::write_file(dir_ / "c/games/a/TITLE.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "c/games/b/TITLE.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "T.SC8", samples::screen8_gradient());
  ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && zip -q c/pack.zip T.SC8").c_str()), 0);
  const auto files_in = [&](const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / folder)) {
      if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), dir_).string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  const auto tree = testing::run_zelv(
      {"--tree", "--recursive", "--export=OUT", "--snapshot=S", "c/", "T.SC8"}, in_dir());
  EXPECT_EQ(tree.exit_code, 0) << tree.err;
  EXPECT_EQ(tree.out + tree.err, "");
  EXPECT_EQ(files_in("OUT"),
            (std::vector<std::string>{"OUT/T.SC8.png", "OUT/games/a/TITLE.SC5.png",
                                      "OUT/games/b/TITLE.SC5.png", "OUT/pack.zip/T.SC8.png"}));
  EXPECT_EQ(files_in("S"), (std::vector<std::string>{
                               "S/0004-T.SC8.png", "S/games/a/0002-TITLE.SC5.png",
                               "S/games/b/0003-TITLE.SC5.png", "S/pack.zip/0001-T.SC8.png"}));
  EXPECT_EQ(testing::read_file(dir_ / "OUT/games/a/TITLE.SC5.png"),
            testing::read_file(dir_ / "OUT/games/b/TITLE.SC5.png"));
  const auto flat = testing::run_zelv({"--recursive", "--export=FLAT", "c/"}, in_dir());
  EXPECT_EQ(flat.exit_code, 0) << flat.err;
  EXPECT_EQ(files_in("FLAT"), (std::vector<std::string>{"FLAT/T.SC8.png", "FLAT/TITLE.SC5.png",
                                                        "FLAT/TITLE.SC5~2.png"}));
}

// The .rgb files and snapshots the run writes into the pictures' directory leave the palette
// files it finds as they would be without them, whatever their case.
TEST_F(Collection, PaletteFilesInEitherCaseAreFoundWhileTheRunWritesBesideThem) {
  fs::create_directory(dir_ / "pics");
  fs::create_directory(dir_ / "ref");
  for (const char* name : {"A.SC5", "B.SC5", "C.SC7", "D.SC5"}) {
    const auto dump =
        name[2] == '7' ? samples::screen7_test_card() : samples::screen5_colour_bars();
    testing::write_file(dir_ / "pics" / name, dump);
    testing::write_file(dir_ / "ref" / name, dump);
  }
  for (const char* name : {"b.pl5", "C.PL7", "d.Pl5"}) {
    testing::write_file(dir_ / "pics" / name, samples::screen5_bars_palette_file());
  }
  for (const char* name : {"B.PL5", "C.PL7", "D.PL5"}) {
    testing::write_file(dir_ / "ref" / name, samples::screen5_bars_palette_file());
  }
  const auto r = zelv({"/r", "--snapshot=pics", "pics/*.SC?"});
  EXPECT_EQ(r.out, "pics/A.SC5\npics/B.SC5\npics/C.SC7\npics/D.SC5\n");
  EXPECT_EQ(r.err, cannot_open("pics/A.PL5"));
  EXPECT_EQ(r.exit_code, 0);
  const auto reference = zelv({"/r", "ref/*.SC?"});
  EXPECT_EQ(reference.err, cannot_open("ref/A.PL5"));
  for (const char* name : {"A.rgb", "B.rgb", "C.rgb", "D.rgb"}) {
    EXPECT_EQ(testing::read_file(dir_ / "pics" / name), testing::read_file(dir_ / "ref" / name))
        << name;
  }
  EXPECT_NE(testing::read_file(dir_ / "pics/A.rgb"), testing::read_file(dir_ / "pics/B.rgb"));
}

}  // namespace
}  // namespace zelv

// Collections as users give them: names expanded by the shell, wildcards, directories with a
// colon in their name, palette files in either case and .rgb files written beside the pictures.
#include <gtest/gtest.h>

#include <algorithm>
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
  };
  const Case cases[] = {
      {{"A.SC8"}, "A.SC8\n"},
      {{"a.sc8"}, "a.sc8\n"},
      {{"A.sc8"}, "A.SC8\na.sc8\n"},
      {{"ONLY.SC8", "only.sc8"}, "Only.sc8\nOnly.sc8\n"},
      {{"NONE.SC8", "dir.sc8", "Only.sc8"}, kNoMatch + kNoMatch + "Only.sc8\n"},
  };
  for (const Case& c : cases) {
    const auto r = zelv(c.args);
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
  }
}

TEST_F(Collection, StarInANameIsMatchedByTheStarOfThePattern) {
  for (const char* name : {"*A.SC8", "*XA.SC8", "B*.SC8", "B.SC8", "[1].SC8", "1.SC8"}) {
    testing::write_file(dir_ / name, samples::screen8_gradient());
  }
  struct Case {
    const char* pattern;
    std::string out;
  };
  const Case cases[] = {
      {"*A.SC8", "*A.SC8\n*XA.SC8\n"},
      {"B*", "B*.SC8\nB.SC8\n"},
      {"B\\*.SC8", kNoMatch},  // no escapes: "B\" is a directory part
      {"B*.*", "B*.SC8\nB.SC8\n"},
      {"?*.SC8", "*A.SC8\n*XA.SC8\n1.SC8\nB*.SC8\nB.SC8\n[1].SC8\n"},
      {"[1].SC8", "[1].SC8\n"},
  };
  for (const Case& c : cases) {
    const auto r = zelv({c.pattern});
    EXPECT_EQ(r.out, c.out) << c.pattern;
    EXPECT_EQ(r.err, "") << c.pattern;
  }
}

// "x:" lists the directory "x:": its files, palette files and .rgb files are the ones in it,
// whatever files of names beginning "x:" the current directory has.
TEST_F(Collection, DirectoryEndingInAColonIsTheOneItsFilesAreOpenedIn) {
  fs::create_directory(dir_ / "x:");
  testing::write_file(dir_ / "x:/IN.SC8", samples::screen8_gradient());
  testing::write_file(dir_ / "x:/IN.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "x:/IN.PL5", samples::screen5_bars_palette_file());
  testing::write_file(dir_ / "x:IN.SC8", samples::bad_header());
  testing::write_file(dir_ / "x:IN.SC5", samples::bad_header());
  // The palette file goes with its picture: no entry of its own.
  auto all = [](const std::string& prefix) { return prefix + "IN.SC5\n" + prefix + "IN.SC8\n"; };
  struct Case {
    const char* argument;
    std::string out;
  };
  const Case cases[] = {
      {"x:", all("x:")},         {"x:/", all("x:/")},        {"x:\\", all("x:\\")},
      {"x:*.SC8", "x:IN.SC8\n"}, {"x:in.sc8", "x:IN.SC8\n"}, {"x:IN.SC5", "x:IN.SC5\n"},
  };
  for (const Case& c : cases) {
    const auto r = zelv({"/r", c.argument});
    EXPECT_EQ(r.out, c.out) << c.argument;
    EXPECT_EQ(r.err, "") << c.argument;
    EXPECT_FALSE(fs::exists(dir_ / "x:IN.rgb")) << c.argument;
    EXPECT_TRUE(fs::remove(dir_ / "x:/IN.rgb")) << c.argument;
  }
  EXPECT_EQ(testing::read_file(dir_ / "x:IN.SC8"), samples::bad_header());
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

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sample_dumps.hpp"
#include "support/expected_output.hpp"
#include "support/run_binary.hpp"

// What a script reads from a run: its exit status, and a line on standard error for each entry
// that could not be shown.
namespace zelv {
namespace {

namespace fs = std::filesystem;
using testing::failed_entry;
using testing::kAllShown;
using testing::kEntryNotShown;
using testing::kRunFailed;
using testing::not_a_picture;
using testing::RunSetup;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

class ExitStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(dir_); }
  RunSetup in_dir() const {
    RunSetup setup;
    setup.cwd = dir_;
    return setup;
  }
  void put(const std::string& name, const samples::Bytes& bytes) const {
    testing::write_file(dir_ / name, bytes);
  }
  // zelv with its arguments through `sh -c`, for a redirection the test names.
  testing::RunResult through_shell(const std::string& redirection,
                                   const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\" " + redirection, "sh",
                                     ZELV_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::run_command(std::move(argv), in_dir());
  }
  fs::path dir_;
};

// Five entries that cannot be shown among five that can, as a user's folder holds them.
TEST_F(ExitStatus, AFolderWithFailuresNamesEachOnStandardErrorAndEndsWithTwo) {
  fs::create_directory(dir_ / "mixed");
  const auto in = [&](const std::string& name) { return "mixed/" + name; };
  put(in("A.SC8"), samples::screen8_gradient());
  put(in("B.SC5"), samples::screen5_colour_bars());
  put(in("B.PL5"), samples::screen5_bars_palette_file());
  put(in("C.SC7"), samples::screen7_test_card());
  put(in("D.SC8"), samples::screen8_photo(7));
  put(in("E.SCC"), samples::screen12_colour_wheel());
  put(in("EMPTY.SC8"), {});
  put(in("NOISE.SC5"), {0x13, 0x99, 0x42, 0x07, 0xEE, 0x01, 0x00, 0x5A});
  put(in("RAW.SC8"), samples::Bytes(54272, 0x1C));
  put(in("README.TXT"), {'h', 'e', 'l', 'l', 'o', '\n'});
  fs::create_symlink("gone", dir_ / in("LINK.SC8"));

  const auto r =
      testing::run_zelv({"--display=none", "--verbose", "--export=out", "mixed/"}, in_dir());
  EXPECT_EQ(r.exit_code, kEntryNotShown);
  // The palette file is the companion of B.SC5: its lines as ever, no failure.
  EXPECT_EQ(r.err.find("B.PL5: not a picture"), std::string::npos) << r.err;
  for (const char* failed : {"EMPTY.SC8", "NOISE.SC5", "RAW.SC8", "README.TXT"}) {
    EXPECT_NE(r.err.find(not_a_picture(in(failed))), std::string::npos) << failed << r.err;
  }
  EXPECT_NE(r.err.find(failed_entry(in("LINK.SC8"), "cannot open: No such file or directory")),
            std::string::npos)
      << r.err;
  std::size_t host_lines = 0;
  for (const std::string& line : lines_of(r.err)) host_lines += line.starts_with("zelv: mixed/");
  EXPECT_EQ(host_lines, 5u) << r.err;
  // The program's own lines stay on standard output as they were.
  EXPECT_NE(r.out.find("mixed/EMPTY.SC8\n" + testing::kUnsupported), std::string::npos);
  for (const char* shown : {"A.SC8", "B.SC5", "C.SC7", "D.SC8", "E.SCC"}) {
    EXPECT_TRUE(fs::exists(dir_ / "out" / (std::string(shown) + ".png"))) << shown;
  }
}

struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  int exit_code;
};

TEST_F(ExitStatus, EachOutcomeHasItsStatus) {
  put("GOOD.SC8", samples::screen8_gradient());
  put("BAD.SC8", samples::bad_header());
  fs::create_directory(dir_ / "pair");
  put("pair/B.SC5", samples::screen5_colour_bars());
  put("pair/B.PL5", samples::screen5_bars_palette_file());
  fs::create_directory(dir_ / "GOOD.rgb");
  const StatusCase cases[] = {
      {"every entry shown", {"GOOD.SC8"}, kAllShown},
      {"--help", {"--help"}, kAllShown},
      {"/h", {"/h"}, kAllShown},
      {"a palette file beside its picture", {"pair/"}, kAllShown},
      {"a header refused", {"GOOD.SC8", "BAD.SC8"}, kEntryNotShown},
      {"no match", {"GOOD.SC8", "NONE.SC8"}, kEntryNotShown},
      {"no match for a pattern", {"*.SC5"}, kEntryNotShown},
      {"bad switch", {"/z", "GOOD.SC8"}, kRunFailed},
      {"no path argument", {"/d"}, kRunFailed},
      {"an export directory that cannot be made", {"--export=GOOD.SC8/x", "GOOD.SC8"}, kRunFailed},
      {"a failed output and a failed entry", {"/r", "GOOD.SC8", "BAD.SC8"}, kRunFailed},
  };
  for (const StatusCase& c : cases) {
    std::vector<std::string> args = {"--display=none", "--verbose"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(testing::run_zelv(args, in_dir()).exit_code, c.exit_code) << c.name;
  }
}

// Every line is one write: under xargs -P nothing is split or run into another.
TEST_F(ExitStatus, LinesForScriptsStayWholeUnderParallelRuns) {
  for (int i = 0; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%d.SC8", i);
    put(name, samples::bad_header());
  }
  std::vector<std::string> argv = {
      "/bin/sh", "-c", "ls *.SC8 | xargs -P4 -n1 \"$0\" --display=none --verbose 2>&1 >/dev/null",
      ZELV_BINARY};
  const auto r = testing::run_command(std::move(argv), in_dir());
  EXPECT_EQ(r.exit_code, 123) << "xargs reports that some run failed";
  const auto lines = lines_of(r.out);
  for (const std::string& line : lines) {
    const std::string_view number =
        line.size() > 38 ? std::string_view(line).substr(7, line.size() - 38) : "";
    EXPECT_TRUE(line.starts_with("zelv: F") && line.ends_with(".SC8: not a picture of its kind") &&
                !number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
        << line;
  }
  EXPECT_EQ(lines.size(), 40u);
}

// A write that failed is kept for the exit status, whatever is written after it.
TEST_F(ExitStatus, AFailedWriteIsNotForgottenByALaterOne) {
  put("A.SC7", samples::screen7_test_card());
  const auto r = through_shell(">/dev/full", {"--display=none", "--verbose", "A.SC7"});
  EXPECT_EQ(r.exit_code, kRunFailed);
  EXPECT_EQ(r.err, testing::cannot_open("A.PL7") +
                       "zelv: cannot write standard output: No space left on device\n");
  // Standard error full: nowhere to say so, but the status says it.
  put("BAD.SC8", samples::bad_header());
  EXPECT_EQ(through_shell("2>/dev/full", {"--display=none", "--verbose", "BAD.SC8"}).exit_code,
            kRunFailed);
  EXPECT_EQ(through_shell("2>/dev/null", {"--display=none", "--verbose", "BAD.SC8"}).exit_code,
            kEntryNotShown);
}

TEST_F(ExitStatus, AClosedStandardOutputIsReported) {
  put("A.SC8", samples::screen8_gradient());
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--display=none", "--verbose", "A.SC8"}, {"--version"}, {"-h"}, {"/z"}}) {
    const auto r = through_shell(">&-", args);
    EXPECT_EQ(r.exit_code, kRunFailed) << args.back();
    EXPECT_EQ(r.err, std::string(args.back() == "/z" ? "zelv: /z: not a switch\n" : "") +
                         "zelv: cannot write standard output: Bad file descriptor\n")
        << args.back();
  }
  // Nothing for standard output: nothing lost.
  const auto quiet = through_shell(">&-", {"--display=none", "--verbose", "--export=-", "A.SC8"});
  EXPECT_EQ(quiet.exit_code, kRunFailed) << "the picture had nowhere to go";
}

// A name on a terminal: C1 controls as single bytes, outside any UTF-8 character, are escaped
// as the 7-bit ones are; characters of the locale's encoding stay.
TEST_F(ExitStatus, ControlBytesOfANameAreEscapedOnATerminal) {
  const std::string csi_name =
      "\x9b"
      "31mX.SC8";
  const std::string accented = "\xc3\xa9t\xc3\xa9.SC8";  // été
  const std::string c1_character =
      "\xc2\x9b"
      "Y.SC8";
  for (const std::string& name : {csi_name, accented, c1_character}) put(name, {});
  RunSetup setup = in_dir();
  setup.terminal = testing::PtySize{};
  const auto r = testing::run_zelv({"--display=none", "--verbose", "*.SC8"}, setup);
  EXPECT_NE(r.out.find("\\23331mX.SC8\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("zelv: \\23331mX.SC8: not a picture"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\\302\\233Y.SC8\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(accented + "\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(csi_name), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(c1_character), std::string::npos) << r.out;
  // The bad switch is a name too.
  const auto bad = testing::run_zelv({"/\x1b]2;T\x07"}, setup);
  EXPECT_NE(bad.out.find("[/\\033]2;T\\007]"), std::string::npos) << bad.out;
}

}  // namespace
}  // namespace zelv

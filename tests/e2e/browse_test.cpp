// Browsing a folder as a person does: in a window and at a terminal, forwards and backwards, as
// a slideshow, and a tree of folders. Each entry shown is one snapshot, numbered in the order of
// the run: the snapshots tell which picture each key brought.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sample_dumps.hpp"
#include "support/run_binary.hpp"
#include "support/tmux_session.hpp"
#include "support/window_run.hpp"
#include "support/x_server.hpp"

namespace zelv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Browse : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "pics");
    testing::write_file(dir_ / "pics/A.SC8", samples::screen8_gradient());
    testing::write_file(dir_ / "pics/B.SC5", samples::screen5_colour_bars());
    testing::write_file(dir_ / "pics/C.SCC", samples::screen12_colour_wheel());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Waits for the snapshot of the `number`th entry shown, which must be of `name`.
  ::testing::AssertionResult shown(int number, const std::string& name) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%04d-", number);
    const fs::path expected = dir_ / "snaps" / (prefix + name + ".png");
    for (const auto until = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
      if (fs::exists(expected)) return ::testing::AssertionSuccess();
    }
    std::string there;
    if (fs::exists(dir_ / "snaps")) {
      for (const auto& f : fs::directory_iterator(dir_ / "snaps")) {
        there += " " + f.path().filename().string();
      }
    }
    return ::testing::AssertionFailure() << "no " << expected.filename() << "; there:" << there;
  }
  int snapshots() const {
    int count = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir_ / "snaps")) ++count;
    return count;
  }

  fs::path dir_;
};

// Without /k the window keeps the last picture; from there the keys walk back and forth, each
// picture then kept until the next key.
TEST_F(Browse, AWindowBrowsesAFolderBothWays) {
  START_DESKTOP(x);
  testing::WindowRun run(x, dir_, {"--snapshot=snaps", "pics/"});
  // Every picture waits for its key, the first too.
  ASSERT_TRUE(shown(1, "A.SC8"));
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(snapshots(), 1) << "the walk went on without a key";
  struct Step {
    const char* key;
    const char* then;  // nullptr: the walk stays where it is
  };
  int number = 1;
  for (const Step& step : {Step{"Right", "B.SC5"}, Step{"Right", "C.SCC"}, Step{"Right", nullptr},
                           Step{"Left", "B.SC5"}, Step{"BackSpace", "A.SC8"},
                           Step{"BackSpace", nullptr}, Step{"space", "B.SC5"}, Step{"End", "C.SCC"},
                           Step{"Home", "A.SC8"}, Step{"Right", "B.SC5"}}) {
    SCOPED_TRACE(step.key);
    testing::press(x, window, step.key);
    if (step.then != nullptr) {
      ASSERT_TRUE(shown(++number, step.then));
    }
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(snapshots(), number) << "next at the last and back at the first stay there";
  testing::press(x, window, "q");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

TEST_F(Browse, AWindowSlideshowGoesOnByItselfAndTakesKeys) {
  START_DESKTOP(x);
  testing::WindowRun run(x, dir_, {"--snapshot=snaps", "--delay=0.2", "pics/"});
  ASSERT_TRUE(shown(3, "C.SCC"));
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(snapshots(), 3) << "the last picture stays";
  testing::press(x, window, "Prior");
  ASSERT_TRUE(shown(4, "B.SC5"));
  testing::press(x, window, "Escape");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

// The terminal keeps no picture after the last: the keys act at the slideshow's waits and /k's.
TEST_F(Browse, ATerminalSlideshowBrowsesAndQuits) {
  testing::Tmux tmux(dir_, "\"" ZELV_BINARY
                           "\" --display=terminal --terminal=symbols --snapshot=snaps --delay=30 "
                           "pics/\necho \"rc=$?\"");
  ASSERT_TRUE(shown(1, "A.SC8"));
  struct Step {
    const char* key;
    const char* then;
  };
  int number = 1;
  for (const Step& step : {Step{"Right", "B.SC5"}, Step{"Left", "A.SC8"}, Step{"End", "C.SCC"},
                           Step{"Home", "A.SC8"}, Step{"n", "B.SC5"}}) {
    SCOPED_TRACE(step.key);
    // The picture is drawn whole before its wait takes the key.
    std::this_thread::sleep_for(150ms);
    tmux.keys(step.key);
    ASSERT_TRUE(shown(++number, step.then)) << tmux.capture();
  }
  std::this_thread::sleep_for(150ms);
  tmux.keys("q");
  EXPECT_TRUE(tmux.wait_for("rc=0")) << tmux.capture();
  EXPECT_EQ(snapshots(), number);
}

TEST_F(Browse, AShortSlideshowAtTheTerminalEndsByItself) {
  testing::RunSetup setup;
  setup.cwd = dir_;
  setup.terminal = testing::PtySize{};
  const auto start = std::chrono::steady_clock::now();
  testing::Child run = testing::spawn_zelv(
      {"--display=terminal", "--terminal=symbols", "--delay=0.1", "pics/"}, setup);
  EXPECT_EQ(testing::exit_code_of(run.wait()), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

// ---- --recursive -------------------------------------------------------------------------------

TEST_F(Browse, RecursiveWalksATreeWithLinksAndADepthCut) {
  fs::create_directories(dir_ / "pics/sub/deeper");
  testing::write_file(dir_ / "pics/sub/D.SC8", samples::screen8_gradient());
  testing::write_file(dir_ / "pics/sub/deeper/E.SC8", samples::screen8_gradient());
  fs::create_directory_symlink("..", dir_ / "pics/sub/up");  // a loop
  fs::create_directories(dir_ / "other");
  testing::write_file(dir_ / "other/F.SC8", samples::screen8_gradient());
  fs::create_directory_symlink("../other", dir_ / "pics/other");
  fs::path deep = dir_ / "pics/z";
  for (int level = 1; level <= 66; ++level, deep /= "d") fs::create_directories(deep);
  testing::RunSetup setup;
  setup.cwd = dir_;
  setup.no_input = true;
  const testing::RunResult r = testing::run_zelv(
      {"--display=none", "--verbose", "--recursive", "--export=out", "pics"}, setup);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> paths;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("pics/")) paths.push_back(line);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"pics/A.SC8", "pics/B.SC5", "pics/C.SCC",
                                             "pics/sub/D.SC8", "pics/sub/deeper/E.SC8"}));
  std::string cut = "pics/z/";
  for (int level = 1; level < 65; ++level) cut += "d/";
  EXPECT_NE(r.err.find("zelv: " + cut + ": not entered: more than 64 directories deep\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "out/D.SC8.png"));
  EXPECT_TRUE(fs::exists(dir_ / "out/E.SC8.png"));
  EXPECT_FALSE(fs::exists(dir_ / "out/F.SC8.png")) << "a link to a directory is not followed";
  EXPECT_FALSE(fs::exists(dir_ / "out/A.SC8~2.png")) << "the loop is not walked";
}

// A folder bound onto one of its own (a bind mount) is the same folder: walked once. A private
// mount namespace is needed to make one.
TEST_F(Browse, RecursiveEntersABoundFolderOnce) {
  if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace here";
  fs::create_directories(dir_ / "pics/a");
  testing::RunSetup setup;
  setup.cwd = dir_;
  setup.no_input = true;
  const testing::RunResult r = testing::run_command(
      {"/usr/bin/unshare", "-rm", "sh", "-c", "mount --bind pics pics/a && exec \"$@\"", "sh",
       ZELV_BINARY, "--display=none", "--verbose", "--recursive", "pics"},
      setup);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "pics/A.SC8\npics/B.SC5\npics/C.SCC\n");
}

TEST_F(Browse, WithoutRecursiveFoldersBelowAreNotLookedAt) {
  fs::create_directories(dir_ / "only/sub");
  testing::write_file(dir_ / "only/sub/D.SC8", samples::screen8_gradient());
  testing::RunSetup setup;
  setup.cwd = dir_;
  setup.no_input = true;
  const testing::RunResult plain =
      testing::run_zelv({"--display=none", "--verbose", "only"}, setup);
  EXPECT_EQ(plain.exit_code, 2);
  const testing::RunResult below =
      testing::run_zelv({"--display=none", "--verbose", "--recursive", "only"}, setup);
  EXPECT_EQ(below.exit_code, 0) << below.err;
  EXPECT_NE(below.out.find("only/sub/D.SC8"), std::string::npos) << below.out;
}

}  // namespace
}  // namespace zelv

// Keys at the waits, as a person types them at a terminal, and runs that save pictures on a
// desktop: they show nothing and never wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "sample_dumps.hpp"
#include "support/run_binary.hpp"
#include "support/tmux_session.hpp"
#include "support/window_run.hpp"
#include "support/x_server.hpp"

namespace zelv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

void type(const testing::Child& run, std::string_view keys) {
  ASSERT_EQ(write(run.input(), keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// Files that fail to load poll no keys while drawing: every byte a key sends reaches the waits,
// and each key moves once.
TEST_F(Keys, AnEscapeSequenceAtTheTerminalIsOneKey) {
  for (const char* name : {"A.SC8", "B.SC8", "C.SC8", "D.SC8"}) {
    testing::write_file(dir_ / name, {'n', 'o', ' ', 'd', 'u', 'm', 'p'});
  }
  testing::RunSetup setup;
  setup.cwd = dir_;
  setup.terminal = testing::PtySize{};
  testing::Child run = testing::spawn_zelv(
      {"--display=none", "--verbose", "/k", "A.SC8", "B.SC8", "C.SC8", "D.SC8"}, setup);
  std::string seen;
  ASSERT_TRUE(testing::read_until(run, "\a\r\n", seen)) << seen;
  type(run, "\x1b[C");  // Right
  ASSERT_TRUE(testing::read_until(run, "B.SC8", seen)) << seen;
  // Well past a lone Escape's wait, the rest of the sequence has passed no further wait.
  EXPECT_FALSE(testing::read_until(run, "C.SC8", seen, 300ms)) << seen;
  type(run, "\x1bOB");  // Down, as in the terminal's application mode
  ASSERT_TRUE(testing::read_until(run, "C.SC8", seen)) << seen;
  seen.clear();
  type(run, "\x1bOD");  // Left, back to B
  ASSERT_TRUE(testing::read_until(run, "B.SC8", seen)) << seen;
  EXPECT_FALSE(testing::read_until(run, "A.SC8", seen, 300ms)) << seen;
  type(run, "\x1b[F");  // End
  ASSERT_TRUE(testing::read_until(run, "D.SC8\r\n", seen)) << seen;
  type(run, "\x1b");  // Escape alone ends the run
  // Files that are no pictures make the run say so.
  EXPECT_EQ(testing::exit_code_of(run.wait()), 2);
}

// A paste of several arrows is several keys, each passing one wait.
TEST_F(Keys, PastedSequencesAreOneKeyEach) {
  for (const char* name : {"A.SC8", "B.SC8", "C.SC8"}) {
    testing::write_file(dir_ / name, {'n', 'o', ' ', 'd', 'u', 'm', 'p'});
  }
  testing::RunSetup setup;
  setup.cwd = dir_;
  setup.terminal = testing::PtySize{};
  testing::Child run =
      testing::spawn_zelv({"--display=none", "--verbose", "/k", "A.SC8", "B.SC8", "C.SC8"}, setup);
  std::string seen;
  ASSERT_TRUE(testing::read_until(run, "\a\r\n", seen)) << seen;
  type(run, "\x1b[B\x1b[B");
  ASSERT_TRUE(testing::read_until(run, "C.SC8", seen)) << seen;
  type(run, "\x1b[6~");
  // Files that are no pictures make the run say so.
  EXPECT_EQ(testing::exit_code_of(run.wait()), 2);
}

// The lines of the pane that are `text` alone.
int lines_showing(const testing::Tmux& tmux, const std::string& text) {
  std::istringstream lines(tmux.capture());
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    count += line == text ? 1 : 0;
  }
  return count;
}

bool wait_for_lines(const testing::Tmux& tmux, const std::string& text, int count) {
  for (const auto until = std::chrono::steady_clock::now() + 20s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms)) {
    if (lines_showing(tmux, text) >= count) return true;
  }
  return false;
}

// The keys as a terminal emulator sends them, to the terminal front end: each moves once.
TEST_F(Keys, InTmuxEachKeyPassesOneWait) {
  for (const char* name : {"A.SC8", "B.SC8", "C.SC8", "D.SC8", "E.SC8"}) {
    testing::write_file(dir_ / name, {'n', 'o', ' ', 'd', 'u', 'm', 'p'});
  }
  testing::Tmux tmux(dir_, "\"" ZELV_BINARY
                           "\" --display=terminal --terminal=symbols /k A.SC8 B.SC8 C.SC8 D.SC8 "
                           "E.SC8\necho \"rc=$?\"");
  ASSERT_TRUE(wait_for_lines(tmux, "A.SC8", 1)) << tmux.capture();
  struct Step {
    const char* key;
    const char* then_shown;
    int times;
  };
  for (const Step& step :
       {Step{"Right", "B.SC8", 1}, Step{"Home", "A.SC8", 2}, Step{"End", "E.SC8", 1},
        Step{"PPage", "D.SC8", 1}, Step{"NPage", "E.SC8", 2}}) {
    SCOPED_TRACE(step.key);
    tmux.keys(step.key);
    ASSERT_TRUE(wait_for_lines(tmux, step.then_shown, step.times)) << tmux.capture();
  }
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(tmux.capture().find("rc="), std::string::npos) << "one key passed several waits";
  EXPECT_EQ(lines_showing(tmux, "C.SC8"), 0);
  tmux.keys("q");
  EXPECT_TRUE(tmux.wait_for("rc=2")) << tmux.capture();
}

// ---- on a desktop ------------------------------------------------------------------------------

class KeysOnADesktop : public Keys {
 protected:
  void SetUp() override {
    Keys::SetUp();
    testing::write_file(dir_ / "A.SC8", samples::screen8_gradient());
  }
};

TEST_F(KeysOnADesktop, SavingPicturesOpensNoWindowAndNeverWaits) {
  START_X(x, 1280, 1024);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--export=out", "A.SC8"},
                                               {"--snapshot=snaps", "A.SC8"},
                                               {"--export=-", "A.SC8"}}) {
    SCOPED_TRACE(args.front());
    testing::RunSetup setup;
    setup.cwd = dir_;
    setup.no_input = true;
    setup.env.push_back("DISPLAY=" + x.name());
    setup.time_limit = 20s;
    const testing::RunResult r = testing::run_zelv(args, setup);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // No screen: none of the program's lines, and no hint, since the pictures are saved.
    EXPECT_EQ(r.err, "");
    if (args.front() != "--export=-") {
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_TRUE(fs::exists(dir_ / "out" / "A.SC8.png"));
}

TEST_F(KeysOnADesktop, AWindowAskedForStillShowsWhileSaving) {
  START_X(x, 1280, 1024);
  testing::WindowRun run(x, dir_, {"--export=out", "A.SC8"});
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  testing::press(x, window, "q");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
  EXPECT_TRUE(fs::exists(dir_ / "out" / "A.SC8.png"));
}

}  // namespace
}  // namespace zelv

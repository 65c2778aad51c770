// How the program ends, or does not, on signals, and how it treats the terminal meanwhile.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "sample_dumps.hpp"
#include "support/run_binary.hpp"
#include "support/tmux_session.hpp"

namespace zelv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool canonical(int terminal) {
  struct termios mode;
  return tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
}

class FatalSignal : public ::testing::TestWithParam<int> {};

// Waiting on a terminal in raw mode, then ended by a signal that is no break: the terminal is
// put back first, and the process still ends the signal's own way.
TEST_P(FatalSignal, PutsTheTerminalBackAndEndsByTheSignal) {
  const struct rlimit no_core = {0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  const auto dir = testing::fresh_dir("fatal" + std::to_string(GetParam()));
  testing::write_file(dir / "A.SC8", samples::screen8_gradient());
  testing::RunSetup setup;
  setup.cwd = dir;
  setup.terminal = testing::PtySize{};
  testing::Child run = testing::spawn_zelv({"--display=none", "--verbose", "/k", "A.SC8"}, setup);
  std::string seen;
  ASSERT_TRUE(testing::read_until(run, "\a\r\n", seen)) << seen;
  ASSERT_FALSE(canonical(run.input())) << "not waiting in raw mode";
  kill(run.pid(), GetParam());
  const int status = run.wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << testing::exit_code_of(status);
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_TRUE(canonical(run.input())) << "the terminal was left raw";
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal,
                         ::testing::Values(SIGQUIT, SIGUSR1, SIGALRM, SIGABRT, SIGPIPE));

// Started with SIGINT and SIGHUP ignored (nohup, a shell's background job): they stay ignored.
TEST(IgnoredSignals, StayIgnored) {
  const auto dir = testing::fresh_dir("ignored");
  testing::write_file(dir / "A.SC8", samples::screen8_gradient());
  testing::RunSetup setup;
  setup.cwd = dir;
  setup.at_wait = [](int) {};
  testing::Child run =
      testing::spawn_command({"/bin/sh", "-c", "trap '' INT HUP; exec \"$@\"", "sh", ZELV_BINARY,
                              "--display=none", "--verbose", "/k", "A.SC8"},
                             setup);
  std::string seen;
  ASSERT_TRUE(testing::read_until(run, "\a\n", seen)) << seen;
  kill(run.pid(), SIGINT);
  kill(run.pid(), SIGHUP);
  std::this_thread::sleep_for(200ms);
  int status = 0;
  EXPECT_EQ(waitpid(run.pid(), &status, WNOHANG), 0) << "ended by an ignored signal";
  ASSERT_EQ(write(run.input(), " ", 1), 1);
  EXPECT_EQ(testing::exit_code_of(run.wait()), 0);
  fs::remove_all(dir);
}

// Entries that draw nothing poll no keys; a break must end a long run of them all the same.
TEST(BreakBetweenEntries, EndsARunOfFilesThatAreNoPictures) {
  const auto dir = testing::fresh_dir("no-pictures");
  for (int i = 0; i < 30000; ++i) {
    std::string name = "N";
    name.append(std::to_string(i)).append(".TXT");
    std::ofstream(dir / name);
  }
  testing::RunSetup setup;
  setup.cwd = dir;
  testing::Child run = testing::spawn_zelv({"--display=none", "--verbose", "*.TXT"}, setup);
  std::string seen;
  ASSERT_TRUE(testing::read_until(run, ".TXT\n", seen)) << seen;
  kill(run.pid(), SIGTERM);
  EXPECT_EQ(testing::exit_code_of(run.wait()), 143);
  fs::remove_all(dir);
}

// A reader that stops reading leaves the run blocked on standard output; the one SIGTERM that
// `kill` sends ends it as a termination, not as output that failed.
TEST(BreakBetweenEntries, EndsARunBlockedOnStandardOutputAsTheSignalAsks) {
  const auto dir = testing::fresh_dir("blocked-output");
  for (int i = 0; i < 30000; ++i) std::ofstream(dir / ("N" + std::to_string(i) + ".TXT"));
  testing::RunSetup setup;
  setup.cwd = dir;
  testing::Child run = testing::spawn_zelv({"--display=none", "--verbose", "*.TXT"}, setup);
  // Standard error is read to its end; standard output never.
  std::string errors;
  std::thread drain([&] {
    char chunk[4096];
    for (ssize_t n; (n = read(run.error(), chunk, sizeof chunk)) > 0;) errors.append(chunk, n);
  });
  std::this_thread::sleep_for(500ms);
  kill(run.pid(), SIGTERM);
  EXPECT_EQ(testing::exit_code_of(run.wait()), 143);
  drain.join();
  EXPECT_EQ(errors.find("standard output"), std::string::npos)
      << errors.substr(errors.size() > 200 ? errors.size() - 200 : 0);
  fs::remove_all(dir);
}

// A background job never touches the terminal: setting its modes from there would stop it.
TEST(JobControl, ABackgroundRunIsNotStoppedAndLeavesTheTerminalAlone) {
  const auto dir = testing::fresh_dir("background");
  testing::write_file(dir / "BARS.SC5", samples::screen5_colour_bars());
  testing::write_file(dir / "CARD.SC7", samples::screen7_test_card());
  testing::Tmux tmux(dir, "set -m\nstty -g > before\n\"" ZELV_BINARY
                          "\" --display=none --verbose --snapshot=S BARS.SC5 CARD.SC7 >log 2>&1 &\n"
                          "wait %1; echo \"rc=$?\"; jobs; stty -g > after");
  ASSERT_TRUE(tmux.wait_for("END")) << tmux.capture();
  const std::string screen = tmux.capture();
  EXPECT_NE(screen.find("rc=0"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Stopped"), std::string::npos) << screen;
  EXPECT_EQ(testing::read_file(dir / "before"), testing::read_file(dir / "after"));
  EXPECT_TRUE(fs::exists(dir / "S" / "0002-CARD.SC7.png"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zelv

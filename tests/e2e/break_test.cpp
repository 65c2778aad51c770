#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "sample_dumps.hpp"
#include "support/run_binary.hpp"

namespace zelv {
namespace {

// zelv waiting in the wait step on an open, silent standard input.
struct WaitingRun {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
};

WaitingRun start_waiting(const std::filesystem::path& dir) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  WaitingRun run;
  run.pid = fork();
  if (run.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    if (chdir(dir.c_str()) != 0) _exit(99);
    execl(ZELV_BINARY, ZELV_BINARY, "--display=none", "/k", "A.SC8", static_cast<char*>(nullptr));
    _exit(98);
  }
  close(in[0]);
  close(out[1]);
  run.input = in[1];
  run.output = out[0];
  return run;
}

// Reads standard output until the bell line of the wait step has come.
bool wait_for_bell(int fd) {
  std::string seen;
  char chunk[4096];
  while (seen.find("\a\n") == std::string::npos) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return false;
    seen.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

class Break : public ::testing::TestWithParam<int> {};

TEST_P(Break, SignalDuringTheWaitEndsTheRunWithItsCode) {
  const auto dir = testing::fresh_dir("break" + std::to_string(GetParam()));
  testing::write_file(dir / "A.SC8", samples::screen8_gradient());
  WaitingRun run = start_waiting(dir);
  ASSERT_TRUE(wait_for_bell(run.output));
  kill(run.pid, GetParam());
  int status = 0;
  waitpid(run.pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
  close(run.input);
  close(run.output);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, Break, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
}  // namespace zelv

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "sample_dumps.hpp"
#include "support/run_binary.hpp"

namespace zelv {
namespace {

class Break : public ::testing::TestWithParam<int> {};

TEST_P(Break, SignalDuringTheWaitEndsTheRunWithItsCode) {
  const auto dir = testing::fresh_dir("break" + std::to_string(GetParam()));
  testing::write_file(dir / "A.SC8", samples::screen8_gradient());
  testing::RunSetup setup;
  setup.cwd = dir;
  // Standard input stays open and silent: only the signal can end the wait.
  testing::Child run = testing::spawn_zelv({"--display=none", "--verbose", "/k", "A.SC8"}, setup);
  std::string seen;
  ASSERT_TRUE(testing::read_until(run, "\a\n", seen)) << seen;
  kill(run.pid(), GetParam());
  const int status = run.wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, Break, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
}  // namespace zelv

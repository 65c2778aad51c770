// Where no desktop can be had, the libraries SDL tries say nothing of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "sample_dumps.hpp"
#include "support/run_binary.hpp"

namespace zelv {
namespace {

TEST(WindowWithoutDesktop, OnlyOurOwnMessageReachesStandardError) {
  const auto dir = testing::fresh_dir("window-chatter");
  testing::write_file(dir / "A.SC8", samples::screen8_gradient());
  for (const char* desktop : {"", "WAYLAND_DISPLAY=wayland-9", "DISPLAY=:1999"}) {
    SCOPED_TRACE(desktop);
    testing::RunSetup setup;
    setup.cwd = dir;
    if (*desktop) setup.env.emplace_back(desktop);
    const testing::RunResult run = testing::run_zelv({"--display=window", "A.SC8"}, setup);
    EXPECT_EQ(run.exit_code, 1);
    // A leak checker's list of the suppressions it used may follow.
    const std::size_t report = run.err.find("\n-----");
    const std::string err = run.err.substr(0, report == std::string::npos ? report : report + 1);
    EXPECT_TRUE(err.starts_with("zelv: cannot open a window: ")) << run.err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << run.err;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelv

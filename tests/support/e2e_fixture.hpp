#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace zelv::testing {

// The end-to-end tests' fixture: a fresh directory named after the test, removed after it, and
// runs of the binary with that directory as the working one.
class InDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  RunSetup in_dir() const {
    RunSetup setup;
    setup.cwd = dir_;
    return setup;
  }
  // With no display, so that nothing depends on the desktop or terminal the tests run under, and
  // the program's own lines on the streams as a screen would show them.
  RunResult headless(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--display=none", "--verbose"});
    return run_zelv(args, in_dir());
  }
  std::filesystem::path dir_;
};

}  // namespace zelv::testing

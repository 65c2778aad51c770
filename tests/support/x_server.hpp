#pragma once

// A private X server (Xvfb) for the window tests, and the X clients they drive it with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_binary.hpp"

namespace zelv::testing {

// Generous: the sanitizer build starts and draws several times slower.
inline constexpr std::chrono::seconds kDesktopPatience{20};
inline constexpr int kDesktopWidth = 1600;
inline constexpr int kDesktopHeight = 1000;

class XServer {
 public:
  XServer(int width, int height) : log_(fresh_dir("xvfb-log") / "xvfb.log") {
    int ready[2];
    if (pipe(ready) != 0) {
      error_ = "cannot make a pipe for Xvfb";
      return;
    }
    // -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> argv = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                     screen, "-nolisten",  "tcp", "-noreset"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned =
        posix_spawnp(&pid_, "Xvfb", &actions, nullptr, detail::pointers(argv).data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(ready[0]);
      error_ = "cannot run Xvfb (is the xvfb package installed?)";
      return;
    }
    std::string number;
    struct pollfd wait_for {
      ready[0], POLLIN, 0
    };
    const auto deadline = std::chrono::steady_clock::now() + kDesktopPatience;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      if (poll(&wait_for, 1, 100) <= 0) continue;
      char chunk[16];
      const ssize_t got = read(ready[0], chunk, sizeof chunk);
      if (got <= 0) break;
      number.append(chunk, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
      std::ifstream in(log_);
      const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      error_ = "Xvfb did not start; its output: " + log;
      return;
    }
    name_ = ":" + number.substr(0, number.find('\n'));
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(log_.parent_path());
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string& error() const { return error_; }
  // The display name, as DISPLAY takes it.
  const std::string& name() const { return name_; }

  // Runs an X client (xdotool, import, xprop) on this server; its standard output. Bounded in
  // time: import waits for ever on a window that has gone.
  std::string run(const std::string& command, int* status = nullptr) const {
    const std::string line = "DISPLAY=" + name_ + " timeout 10 " + command + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    std::string out;
    char chunk[4096];
    std::size_t got = 0;
    while (pipe != nullptr && (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
      out.append(chunk, got);
    }
    const int code = pipe != nullptr ? pclose(pipe) : -1;
    if (status != nullptr) *status = code;
    return out;
  }
  void must_run(const std::string& command) const {
    int status = 0;
    const std::string out = run(command, &status);
    EXPECT_EQ(status, 0) << "`" << command << "` failed: " << out;
  }

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
  std::string name_;
  std::string error_;
};

}  // namespace zelv::testing

#define START_X(x, width, height)            \
  ::zelv::testing::XServer x(width, height); \
  ASSERT_TRUE(x.ok()) << x.error()

// The desktop most window tests run on: room for the window at twice the screen's size.
#define START_DESKTOP(x) START_X(x, ::zelv::testing::kDesktopWidth, ::zelv::testing::kDesktopHeight)

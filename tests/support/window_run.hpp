#pragma once

// The real zelv binary in a window on a private X server, and what the tests see of it.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_binary.hpp"
#include "support/window_image.hpp"
#include "support/x_server.hpp"

namespace zelv::testing {

// zelv --display=window on `x`, in `dir`, with no standard input. Not run_command: the tests
// need the run's process while it runs (to find its window, to stop it for a moment) and its
// output as it comes, and run_command gives both only once the run has ended.
class WindowRun {
 public:
  WindowRun(const XServer& x, const std::filesystem::path& dir,
            const std::vector<std::string>& args)
      : x_(x), dir_(dir) {
    int out[2];
    if (pipe(out) != 0) std::abort();
    const std::string errors = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<std::string> argv = {ZELV_BINARY, "--display=window"};
    argv.insert(argv.end(), args.begin(), args.end());
    RunSetup setup;
    setup.env.push_back("DISPLAY=" + x.name());
    std::vector<std::string> env = detail::environment(setup);
    if (posix_spawn(&pid_, ZELV_BINARY, &actions, nullptr, detail::pointers(argv).data(),
                    detail::pointers(env).data()) != 0) {
      std::abort();
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = out[0];
  }
  ~WindowRun() {
    if (pid_ > 0 && !exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(output_);
  }
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  pid_t pid() const { return pid_; }

  // Reads standard output until the wait step has rung `count` times in all.
  bool wait_for_bells(int count) {
    const auto deadline = std::chrono::steady_clock::now() + kDesktopPatience;
    while (bells() < count && std::chrono::steady_clock::now() < deadline) {
      struct pollfd wait_for {
        output_, POLLIN, 0
      };
      if (poll(&wait_for, 1, 100) <= 0) continue;
      char chunk[4096];
      const ssize_t got = read(output_, chunk, sizeof chunk);
      if (got <= 0) break;
      output_text_.append(chunk, static_cast<std::size_t>(got));
    }
    return bells() >= count;
  }

  std::optional<int> wait_for_exit(std::chrono::milliseconds patience = kDesktopPatience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!exit_code_ && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_code_ = exit_code_of(status);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return exit_code_;
  }

  // The run's window once it is on the screen; 0 when none comes.
  unsigned long window() {
    const auto deadline = std::chrono::steady_clock::now() + kDesktopPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string found =
          x_.run("xdotool search --onlyvisible --pid " + std::to_string(pid_));
      if (const unsigned long id = std::strtoul(found.c_str(), nullptr, 10); id != 0) return id;
      if (wait_for_exit(std::chrono::milliseconds(0))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }

  std::string errors() const {
    std::ifstream in(dir_ / "stderr.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  int bells() const {
    int count = 0;
    for (std::size_t at = output_text_.find("\a\n"); at != std::string::npos;
         at = output_text_.find("\a\n", at + 1)) {
      ++count;
    }
    return count;
  }

  const XServer& x_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int output_ = -1;
  std::string output_text_;
  std::optional<int> exit_code_;
};

inline Image screenshot(const XServer& x, unsigned long window, const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "shot.ppm";
  std::filesystem::remove(file);
  x.must_run("import -window " + std::to_string(window) + " -depth 8 ppm:" + file.string());
  return read_ppm(file);
}

struct Geometry {
  int width = 0;
  int height = 0;
};

inline Geometry window_size(const XServer& x, unsigned long window) {
  std::istringstream lines(x.run("xdotool getwindowgeometry --shell " + std::to_string(window)));
  Geometry size;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("WIDTH=")) size.width = std::stoi(line.substr(6));
    if (line.starts_with("HEIGHT=")) size.height = std::stoi(line.substr(7));
  }
  return size;
}

// The title as xprop tells it, quoted.
inline std::string title_of(const XServer& x, unsigned long window) {
  return x.run("xprop -id " + std::to_string(window) + " _NET_WM_NAME");
}

inline void press(const XServer& x, unsigned long window, const std::string& keys) {
  x.must_run("xdotool windowfocus --sync " + std::to_string(window));
  x.must_run("xdotool key --delay 0 " + keys);
}

// Screenshots until the window shows `snapshot` at `scale` from (left, top); the last
// difference when it never does. The snapshot itself may still be on its way.
inline std::string wait_until_shown(const XServer& x, unsigned long window,
                                    const std::filesystem::path& snapshot, int scale, int left,
                                    int top, const std::filesystem::path& dir) {
  std::string last;
  const auto deadline = std::chrono::steady_clock::now() + kDesktopPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    const Image screen = read_snapshot(snapshot);
    last = screen.width == 0 ? "no snapshot " + snapshot.string()
                             : differences(screenshot(x, window, dir), screen, scale, left, top);
    if (last.empty()) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return last;
}

// Sets an environment variable for one scope, or removes it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace zelv::testing

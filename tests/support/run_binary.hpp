#pragma once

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
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace zelv::testing {

struct RunResult {
  std::string out;
  std::string err;
  int exit_code = -1;
};

struct RunSetup {
  std::filesystem::path cwd = std::filesystem::current_path();
  std::string input;      // in standard input before the run starts
  bool no_input = false;  // standard input closed from the start
  std::vector<std::string> env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"};
  // Set: standard input stays open, and after each bell line of a wait step this is called with
  // the wait's number (from 1), then one key is typed. Unset: standard input ends after `input`.
  std::function<void(int)> at_wait{};
  // Past it the run is killed and reported with exit code -1 (a read that blocks).
  std::chrono::milliseconds time_limit = std::chrono::seconds(60);
};

namespace detail {

inline std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The sanitizers' settings go through to the program; nothing else of this environment does.
inline std::vector<std::string> environment(const RunSetup& setup) {
  std::vector<std::string> env = setup.env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("ASAN_") || entry.starts_with("UBSAN_") || entry.starts_with("LSAN_")) {
      env.push_back(entry);
    }
  }
  return env;
}

}  // namespace detail

// Runs a command and collects what it wrote; never inherits this terminal.
inline RunResult run_command(std::vector<std::string> argv_storage, const RunSetup& setup) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) std::abort();
  // Typed ahead: in the pipe before the run starts, so that its first key poll finds it.
  if (!setup.input.empty()) {
    [[maybe_unused]] auto n = write(in_pipe[1], setup.input.data(), setup.input.size());
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (setup.no_input) {
    posix_spawn_file_actions_addclose(&actions, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
    posix_spawn_file_actions_addclose(&actions, fd);
  }
  posix_spawn_file_actions_addchdir_np(&actions, setup.cwd.c_str());
  std::vector<char*> argv = detail::pointers(argv_storage);
  std::vector<std::string> env_storage = detail::environment(setup);
  std::vector<char*> envp = detail::pointers(env_storage);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  signal(SIGPIPE, SIG_IGN);
  if (!setup.at_wait) close(in_pipe[1]);

  // Both outputs drained together, so that neither pipe fills.
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + setup.time_limit;
  struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2, waits = 0;
  std::size_t bell_search = 0;
  bool timed_out = false;
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    poll(fds, 2, static_cast<int>(left.count()));
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char chunk[65536];
      const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
    if (!setup.at_wait) continue;
    for (std::size_t at; (at = result.out.find("\a\n", bell_search)) != std::string::npos;) {
      bell_search = at + 2;
      setup.at_wait(++waits);
      [[maybe_unused]] auto n = write(in_pipe[1], "k", 1);
    }
  }
  for (const auto& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  if (setup.at_wait) close(in_pipe[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = timed_out           ? -1
                     : WIFEXITED(status) ? WEXITSTATUS(status)
                                         : 128 + WTERMSIG(status);
  return result;
}

// The real zelv binary.
inline RunResult run_zelv(const std::vector<std::string>& args, const RunSetup& setup = {}) {
  std::vector<std::string> argv = {ZELV_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(std::move(argv), setup);
}

// A fresh directory under the test's temporary directory.
inline std::filesystem::path fresh_dir(const std::string& name) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("zelv-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zelv::testing

#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace zelv::testing {

struct RunResult {
  std::string out;
  std::string err;
  int exit_code = -1;
};

// A pseudo-terminal of `columns` x `rows` cells, each `cell_width` x `cell_height` pixels.
struct PtySize {
  unsigned short columns = 80, rows = 24;
  unsigned short cell_width = 8, cell_height = 16;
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
  // Set: the program runs on a new pseudo-terminal of this size, its controlling terminal and all
  // three standard streams. What it writes is in `out`, as the terminal passed it on ("\r\n");
  // keys are typed at the terminal, which never ends, so `no_input` does not apply.
  std::optional<PtySize> terminal{};
  // On a terminal every picture waits: its wait line ("[3/5] NAME...") is answered with `n`, the
  // last one's with `q`, as someone looking at each picture once would.
  bool walks_through = true;
};

// The exit code a shell would report for a wait status: 128 + the signal for a killed program.
inline int exit_code_of(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A new pseudo-terminal of `size`: its master end, and in `slave_path` the end a program opens.
inline int open_pseudo_terminal(const PtySize& size, std::string& slave_path) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
  slave_path = ptsname(master);
  struct winsize ws {};
  ws.ws_col = size.columns;
  ws.ws_row = size.rows;
  ws.ws_xpixel = static_cast<unsigned short>(size.columns * size.cell_width);
  ws.ws_ypixel = static_cast<unsigned short>(size.rows * size.cell_height);
  if (ioctl(master, TIOCSWINSZ, &ws) != 0) std::abort();
  return master;
}

class Child;
inline Child spawn_command(std::vector<std::string> argv_storage, const RunSetup& setup);

// A running program and this side's ends of its standard streams (-1: there is none). Killed and
// reaped when dropped before its end was waited for.
class Child {
 public:
  Child() = default;
  Child(Child&& other) noexcept { *this = std::move(other); }
  Child& operator=(Child&& other) noexcept {
    if (this != &other) {
      end();
      pid_ = std::exchange(other.pid_, -1);
      input_ = std::exchange(other.input_, -1);
      output_ = std::exchange(other.output_, -1);
      error_ = std::exchange(other.error_, -1);
    }
    return *this;
  }
  ~Child() { end(); }

  pid_t pid() const { return pid_; }
  // Where keys are typed: its standard input, or its terminal.
  int input() const { return input_; }
  // Its standard output; on a terminal, everything it wrote there.
  int output() const { return output_; }
  // Its standard error; -1 on a terminal, where it joins the output.
  int error() const { return error_; }
  // On a pipe the program sees the input end; a terminal stays open.
  void close_input() { close_fd(input_); }
  void close_output() { close_fd(output_); }
  void close_error() { close_fd(error_); }
  // Waits for the end and returns the raw wait status (see exit_code_of).
  int wait() {
    int status = 0;
    if (pid_ <= 0) return status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  friend Child spawn_command(std::vector<std::string> argv_storage, const RunSetup& setup);
  static void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  void end() {
    close_fd(input_);
    close_fd(output_);
    close_fd(error_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      wait();
    }
  }

  pid_t pid_ = -1;
  int input_ = -1, output_ = -1, error_ = -1;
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

// Starts a command, never on this terminal: on pipes, or on a pseudo-terminal of its own.
inline Child spawn_command(std::vector<std::string> argv_storage, const RunSetup& setup) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  Child child;
  std::vector<int> child_ends;
  if (setup.terminal) {
    // A session of its own, so that the terminal it opens becomes its controlling one; this side
    // holds the slave open across the start, so that the master never sees it closed.
    std::string slave_path;
    const int master = open_pseudo_terminal(*setup.terminal, slave_path);
    const int slave = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) std::abort();
    child_ends.push_back(slave);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, 0, slave_path.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    child.output_ = master;
    child.input_ = fcntl(master, F_DUPFD_CLOEXEC, 0);
    if (!setup.input.empty()) {
      [[maybe_unused]] auto n = write(child.input_, setup.input.data(), setup.input.size());
    }
  } else {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC)) {
      std::abort();
    }
    // Typed ahead: in the pipe before the run starts, so that its first key poll finds it.
    if (!setup.input.empty()) {
      [[maybe_unused]] auto n = write(in_pipe[1], setup.input.data(), setup.input.size());
    }
    if (setup.no_input) {
      posix_spawn_file_actions_addclose(&actions, 0);
    } else {
      posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    child_ends = {in_pipe[0], out_pipe[1], err_pipe[1]};
    // A session of its own here too: with no controlling terminal, a run started from a
    // developer's terminal cannot read its keys from there (/dev/tty).
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    child.input_ = in_pipe[1];
    child.output_ = out_pipe[0];
    child.error_ = err_pipe[0];
  }
  posix_spawn_file_actions_addchdir_np(&actions, setup.cwd.c_str());
  std::vector<char*> argv = detail::pointers(argv_storage);
  std::vector<std::string> env_storage = detail::environment(setup);
  std::vector<char*> envp = detail::pointers(env_storage);
  if (posix_spawn(&child.pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
    std::abort();
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : child_ends) close(fd);
  return child;
}

inline std::vector<std::string> zelv_argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {ZELV_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The real zelv binary, started.
inline Child spawn_zelv(const std::vector<std::string>& args, const RunSetup& setup = {}) {
  return spawn_command(zelv_argv(args), setup);
}

// Reads the child's output into `seen` until it holds `text`; false when the output ends or
// `limit` passes first (a program that hangs).
inline bool read_until(const Child& child, std::string_view text, std::string& seen,
                       std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    struct pollfd p = {child.output(), POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t got = read(child.output(), chunk, sizeof chunk);
    if (got <= 0) return false;
    seen.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

// Answers each whole wait line of a walk that waits found in `out` from `search` on.
inline void walk_on(const std::string& out, std::size_t& search, int input) {
  const auto digits = [&out](std::size_t from) {
    std::size_t to = from;
    while (to < out.size() && out[to] >= '0' && out[to] <= '9') ++to;
    return to;
  };
  for (std::size_t at; (at = out.find('[', search)) != std::string::npos;) {
    const std::size_t slash = digits(at + 1), close = digits(slash + 1);
    const std::size_t end = out.find("\r\n", at);
    if (end == std::string::npos) return;
    search = at + 1;
    if (slash == at + 1 || slash >= out.size() || out[slash] != '/' || close == slash + 1 ||
        out.compare(close, 2, "] ") != 0) {
      continue;
    }
    search = end;
    const bool last = out.compare(at + 1, slash - at - 1, out, slash + 1, close - slash - 1) == 0;
    [[maybe_unused]] auto n = write(input, last ? "q" : "n", 1);
  }
}

// Runs a command and collects what it wrote; never inherits this terminal.
inline RunResult run_command(std::vector<std::string> argv_storage, const RunSetup& setup) {
  signal(SIGPIPE, SIG_IGN);
  Child child = spawn_command(std::move(argv_storage), setup);
  if (!setup.at_wait && !(setup.terminal && setup.walks_through)) child.close_input();

  // Both outputs drained together, so that neither pipe fills.
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + setup.time_limit;
  struct pollfd fds[2] = {{child.output(), POLLIN, 0}, {child.error(), POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = child.error() >= 0 ? 2 : 1, waits = 0;
  // A terminal turns the bell line's end into "\r\n".
  const std::string bell = setup.terminal ? "\a\r\n" : "\a\n";
  std::size_t bell_search = 0, walk_search = 0;
  bool timed_out = false;
  while (open_count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      kill(child.pid(), SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno == EINTR) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[65536];
      const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(got));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        // The end of a pipe, or EIO: the terminal's last user has gone.
        fds[i].fd = -1;
        --open_count;
      }
    }
    if (setup.terminal && setup.walks_through) walk_on(result.out, walk_search, child.input());
    if (!setup.at_wait) continue;
    for (std::size_t at; (at = result.out.find(bell, bell_search)) != std::string::npos;) {
      bell_search = at + bell.size();
      setup.at_wait(++waits);
      [[maybe_unused]] auto n = write(child.input(), "k", 1);
    }
  }
  child.close_output();
  child.close_error();
  child.close_input();
  const int status = child.wait();
  result.exit_code = timed_out ? -1 : exit_code_of(status);
  return result;
}

// The real zelv binary.
inline RunResult run_zelv(const std::vector<std::string>& args, const RunSetup& setup = {}) {
  return run_command(zelv_argv(args), setup);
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

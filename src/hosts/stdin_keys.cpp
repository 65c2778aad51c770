#include "hosts/stdin_keys.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "hosts/break_signal.hpp"
#include "screen/break_request.hpp"

namespace zelv::hosts {

namespace {

bool keys_from_terminal = false;

int terminal_or_standard_input() {
  if (!keys_from_terminal || isatty(STDIN_FILENO) == 1) return STDIN_FILENO;
  const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  return tty < 0 ? STDIN_FILENO : tty;
}

}  // namespace

void take_keys_from_terminal_when_redirected() { keys_from_terminal = true; }

StdinKeys::StdinKeys() : StdinKeys(terminal_or_standard_input()) { owns_fd_ = fd_ != STDIN_FILENO; }

StdinKeys::StdinKeys(int fd) : fd_(fd), terminal_(isatty(fd) == 1) {}

StdinKeys::~StdinKeys() {
  if (raw_) {
    unregister_terminal_restore(fd_);
    if (in_foreground(fd_)) tcsetattr(fd_, TCSANOW, &saved_);
  }
  if (owns_fd_) close(fd_);
}

// The terminal is taken into raw mode at the first key poll made in the foreground, not before:
// a run that never reads a key, or runs in the background, leaves the terminal as it found it.
bool StdinKeys::terminal_ready() {
  if (!in_foreground(fd_)) return false;
  if (raw_tried_) return true;
  raw_tried_ = true;
  if (tcgetattr(fd_, &saved_) != 0) return true;
  struct termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  register_terminal_restore(fd_, &saved_, &raw);
  raw_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  if (!raw_) unregister_terminal_restore(fd_);
  return true;
}

// Reads one byte into pending_ if one comes within the timeout (-1: wait).
bool StdinKeys::fill(int timeout_ms) {
  if (pending_) return true;
  if (ended_) return false;
  struct pollfd p {
    fd_, POLLIN, 0
  };
  const int ready = poll(&p, 1, timeout_ms);
  if (ready < 0) {
    if (errno == EINTR) return false;  // a break signal: the caller's poll sees it
    ended_ = true;
    return false;
  }
  if (ready == 0) return false;
  if (p.revents & POLLNVAL) {
    ended_ = true;
    return false;
  }
  std::uint8_t byte;
  const ssize_t got = read(fd_, &byte, 1);
  if (got == 1) {
    pending_ = byte;
    return true;
  }
  if (got < 0 && errno == EINTR) return false;
  ended_ = true;
  return false;
}

namespace {

std::int64_t monotonic_us() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

// A silent pipe is asked again only after a millisecond: a script that keeps standard input open
// should not cost a system call per source line. A terminal is asked every time.
bool StdinKeys::key_waiting() {
  if (pending_) return true;
  if (ended_) return false;
  if (terminal_ && !terminal_ready()) return false;
  if (!terminal_ && monotonic_us() - last_empty_poll_us_ < kPipePollIntervalUs) return false;
  if (fill(0)) return true;
  if (!terminal_) last_empty_poll_us_ = monotonic_us();
  return false;
}

// A terminal is looked at again every so often: the job may be moved to the background, and
// then the terminal is left alone until it comes back.
bool StdinKeys::wait_for_byte() {
  if (!terminal_) return fill(-1);
  if (terminal_ready()) return fill(kTerminalWaitMs);
  poll(nullptr, 0, kTerminalWaitMs);
  return false;
}

std::optional<std::uint8_t> StdinKeys::read_byte_within(int timeout_ms) {
  if (terminal_ && !terminal_ready()) {
    poll(nullptr, 0, timeout_ms);
    return std::nullopt;
  }
  if (!fill(timeout_ms)) return std::nullopt;
  const auto byte = pending_;
  pending_.reset();
  return byte;
}

bool StdinKeys::take_raw_mode(int fd, const struct termios& saved, const struct termios& raw) {
  if (fd != fd_ || !terminal_ || raw_tried_) return false;
  raw_tried_ = true;
  raw_ = true;
  saved_ = saved;
  register_terminal_restore(fd_, &saved_, &raw);
  return true;
}

// A break leaves the wait without ending the input: the Display's poll is what ends the run.
std::optional<std::uint8_t> StdinKeys::read_key() {
  while (!wait_for_byte()) {
    if (ended_ || screen::break_requested()) return std::nullopt;
  }
  const auto key = pending_;
  pending_.reset();
  return key;
}

}  // namespace zelv::hosts

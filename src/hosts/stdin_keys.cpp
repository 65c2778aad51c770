#include "hosts/stdin_keys.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "hosts/break_signal.hpp"
#include "hosts/key_sequences.hpp"
#include "screen/break_request.hpp"

namespace zelv::hosts {

namespace {

int terminal_or_standard_input(KeySource source) {
  if (source != KeySource::terminal_when_redirected || isatty(STDIN_FILENO) == 1) {
    return STDIN_FILENO;
  }
  const int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  return tty < 0 ? STDIN_FILENO : tty;
}

}  // namespace

StdinKeys::StdinKeys(KeySource source) : StdinKeys(terminal_or_standard_input(source)) {
  owns_fd_ = fd_ != STDIN_FILENO;
}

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

namespace {

std::int64_t monotonic_us() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

// Reads one byte into bytes_ if one comes within the timeout (-1: wait).
bool StdinKeys::fill(int timeout_ms) {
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
    if (bytes_.empty()) first_byte_us_ = monotonic_us();
    bytes_.push_back(byte);
    return true;
  }
  if (got < 0 && errno == EINTR) return false;
  ended_ = true;
  return false;
}

// A sequence this reader does not know is still one key press, of no action of its own.
bool StdinKeys::key_complete() {
  if (pending_) return true;
  if (bytes_.empty()) return false;
  const bool more_may_come = !ended_ && sequence_wait_ms() > 0;
  const ParsedKey parsed = parse_key(bytes_, more_may_come);
  if (parsed.outcome == KeyParse::incomplete) return false;
  pending_ = parsed.outcome == KeyParse::key
                 ? parsed.key
                 : screen::Key{screen::KeyAction::other, screen::kEscapeCode};
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(parsed.length));
  first_byte_us_ = monotonic_us();
  return true;
}

int StdinKeys::sequence_wait_ms() const {
  if (bytes_.empty()) return -1;
  const std::int64_t left_us =
      std::int64_t{kEscapeWaitMs} * 1000 - (monotonic_us() - first_byte_us_);
  return left_us <= 0 ? 0 : static_cast<int>((left_us + 999) / 1000);
}

// A silent pipe is asked again only after a millisecond: a script that keeps standard input open
// should not cost a system call per source line. A terminal is asked every time.
bool StdinKeys::key_waiting() {
  if (key_complete()) return true;
  if (ended_) return false;
  if (terminal_ && !terminal_ready()) return false;
  if (!terminal_ && bytes_.empty() && monotonic_us() - last_empty_poll_us_ < kPipePollIntervalUs) {
    return false;
  }
  while (fill(0)) {
    if (key_complete()) return true;
  }
  if (!terminal_ && bytes_.empty()) last_empty_poll_us_ = monotonic_us();
  return key_complete();
}

// A terminal is looked at again every so often: the job may be moved to the background, and
// then the terminal is left alone until it comes back. A sequence begun is waited for only as
// long as its bytes may take.
bool StdinKeys::wait_for_byte() {
  const int sequence_wait = sequence_wait_ms();
  if (!terminal_) return fill(sequence_wait);
  if (terminal_ready()) {
    return fill(sequence_wait < 0 ? kTerminalWaitMs : std::min(sequence_wait, kTerminalWaitMs));
  }
  poll(nullptr, 0, kTerminalWaitMs);
  return false;
}

std::optional<std::uint8_t> StdinKeys::take_byte() {
  if (bytes_.empty()) return std::nullopt;
  const std::uint8_t byte = bytes_.front();
  bytes_.erase(bytes_.begin());
  return byte;
}

std::optional<std::uint8_t> StdinKeys::read_byte_within(int timeout_ms) {
  if (!bytes_.empty()) return take_byte();
  if (terminal_ && !terminal_ready()) {
    poll(nullptr, 0, timeout_ms);
    return std::nullopt;
  }
  if (!fill(timeout_ms)) return std::nullopt;
  return take_byte();
}

bool StdinKeys::byte_waiting() {
  if (!bytes_.empty()) return true;
  if (ended_ || (terminal_ && !terminal_ready())) return false;
  return fill(0);
}

std::optional<std::uint8_t> StdinKeys::read_byte() {
  while (bytes_.empty()) {
    if (wait_for_byte()) break;
    if (ended_ || screen::break_requested()) return std::nullopt;
  }
  return take_byte();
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
std::optional<screen::Key> StdinKeys::read_key_press() {
  while (!key_complete()) {
    if (wait_for_byte()) continue;
    if ((ended_ && bytes_.empty()) || screen::break_requested()) return std::nullopt;
  }
  const auto key = pending_;
  pending_.reset();
  return key;
}

std::optional<std::uint8_t> StdinKeys::read_key() {
  const auto key = read_key_press();
  if (!key) return std::nullopt;
  return key->code;
}

}  // namespace zelv::hosts

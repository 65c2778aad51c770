#include "display/stdin_keys.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "display/break_signal.hpp"

namespace zelv::display {

StdinKeys::StdinKeys(int fd) : fd_(fd) {
  if (isatty(fd_) && tcgetattr(fd_, &saved_) == 0) {
    struct termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    register_terminal_restore(fd_, &saved_);
    raw_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
    if (!raw_) unregister_terminal_restore(fd_);
  }
}

StdinKeys::~StdinKeys() {
  if (raw_) {
    tcsetattr(fd_, TCSANOW, &saved_);
    unregister_terminal_restore(fd_);
  }
}

// Reads one byte into pending_ if one comes within the timeout (-1: wait).
bool StdinKeys::fill(int timeout_ms) {
  if (pending_) return true;
  if (ended_) return false;
  struct pollfd p {fd_, POLLIN, 0};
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

bool StdinKeys::key_waiting() { return fill(0); }

std::optional<std::uint8_t> StdinKeys::read_key() {
  while (!fill(-1)) {
    if (ended_) return std::nullopt;
    throw_if_break_requested();
  }
  const auto key = pending_;
  pending_.reset();
  return key;
}

}  // namespace zelv::display

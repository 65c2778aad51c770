#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>

namespace zelv::hosts {

// Keys from a file descriptor, one byte each; a terminal is put in non-canonical, no-echo mode
// for as long as this lives. Once the input has ended no key is ever waiting.
class StdinKeys {
 public:
  explicit StdinKeys(int fd = 0);
  ~StdinKeys();
  StdinKeys(const StdinKeys&) = delete;
  StdinKeys& operator=(const StdinKeys&) = delete;

  bool key_waiting();
  std::optional<std::uint8_t> read_key();
  bool ended() const { return ended_; }

 private:
  bool fill(int timeout_ms);

  static constexpr std::int64_t kPipePollIntervalUs = 1000;

  int fd_;
  bool terminal_;
  std::int64_t last_empty_poll_us_ = -kPipePollIntervalUs;
  bool ended_ = false;
  bool raw_ = false;
  struct termios saved_ {};
  std::optional<std::uint8_t> pending_;
};

}  // namespace zelv::hosts

#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>

namespace zelv::display {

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

  int fd_;
  bool ended_ = false;
  bool raw_ = false;
  struct termios saved_ {};
  std::optional<std::uint8_t> pending_;
};

}  // namespace zelv::display

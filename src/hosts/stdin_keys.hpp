#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>

namespace zelv::hosts {

// From now on, keys for a standard input that is no terminal come from the controlling terminal
// (/dev/tty) when there is one, as less and more read them: the waits of /k can then be answered
// under `find ... | xargs zelv /k`. Without a terminal the input stays standard input.
void take_keys_from_terminal_when_redirected();

// Keys from a file descriptor, one byte each. A terminal is put in non-canonical, no-echo mode
// from the first key poll made in its foreground until this ends; a background job never
// touches it. Once the input has ended no key is ever waiting.
class StdinKeys {
 public:
  // Standard input, or the terminal as set above.
  StdinKeys();
  explicit StdinKeys(int fd);
  ~StdinKeys();
  StdinKeys(const StdinKeys&) = delete;
  StdinKeys& operator=(const StdinKeys&) = delete;

  bool key_waiting();
  // Waits for a key; nullopt once the input has ended or a break is pending. Never throws.
  std::optional<std::uint8_t> read_key();
  // The next byte if one comes within `timeout_ms`: the rest of a sequence the terminal sends.
  std::optional<std::uint8_t> read_byte_within(int timeout_ms);
  bool ended() const { return ended_; }
  // The terminal `fd` was put in raw mode from `saved` by someone else: this takes it over, to
  // give it back at the end, when it reads its keys from `fd`.
  bool take_raw_mode(int fd, const struct termios& saved, const struct termios& raw);

 private:
  bool fill(int timeout_ms);
  // True when the terminal may be read now (this job is in its foreground), in raw mode if the
  // terminal allows it.
  bool terminal_ready();
  bool wait_for_byte();

  static constexpr std::int64_t kPipePollIntervalUs = 1000;
  // How often a wait on a terminal looks whether the job was moved to the background or back.
  static constexpr int kTerminalWaitMs = 100;

  int fd_;
  bool owns_fd_ = false;
  bool terminal_;
  std::int64_t last_empty_poll_us_ = -kPipePollIntervalUs;
  bool ended_ = false;
  bool raw_ = false;
  bool raw_tried_ = false;
  struct termios saved_ {};
  std::optional<std::uint8_t> pending_;
};

}  // namespace zelv::hosts

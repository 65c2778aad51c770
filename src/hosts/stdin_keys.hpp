#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/key_source.hpp"
#include "screen/key_action.hpp"

namespace zelv::hosts {

// Keys from a file descriptor: one byte each, or one escape sequence (an arrow...) read whole.
// A terminal is put in non-canonical, no-echo mode from the first key poll made in its
// foreground until this ends; a background job never touches it. Once the input has ended no
// key is ever waiting.
class StdinKeys {
 public:
  // Standard input, or the terminal as `source` says.
  explicit StdinKeys(KeySource source);
  explicit StdinKeys(int fd);
  ~StdinKeys();
  StdinKeys(const StdinKeys&) = delete;
  StdinKeys& operator=(const StdinKeys&) = delete;

  // A whole key has come; a sequence still arriving is not one yet.
  bool key_waiting();
  // Waits for a key; nullopt once the input has ended or a break is pending. Never throws.
  std::optional<screen::Key> read_key_press();
  // The same, as its character.
  std::optional<std::uint8_t> read_key();
  // Single bytes, for a reader that must see every byte before it is taken for a key (the
  // terminal's answers): whether one is there, the next one when it comes (nullopt as for
  // read_key_press), the next one if it comes within `timeout_ms`.
  bool byte_waiting();
  std::optional<std::uint8_t> read_byte();
  std::optional<std::uint8_t> read_byte_within(int timeout_ms);
  bool ended() const { return ended_; }
  bool from_terminal() const { return terminal_; }
  // The terminal `fd` was put in raw mode from `saved` by someone else: this takes it over, to
  // give it back at the end, when it reads its keys from `fd`.
  bool take_raw_mode(int fd, const struct termios& saved, const struct termios& raw);

 private:
  bool fill(int timeout_ms);
  std::optional<std::uint8_t> take_byte();
  // Moves the next whole key of the bytes read into pending_.
  bool key_complete();
  // How long the bytes of a sequence begun may still take (-1: none begun).
  int sequence_wait_ms() const;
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
  // The bytes of one key, no more: what the program does not read stays for whoever reads next.
  std::vector<std::uint8_t> bytes_;
  std::int64_t first_byte_us_ = 0;
  std::optional<screen::Key> pending_;
};

}  // namespace zelv::hosts

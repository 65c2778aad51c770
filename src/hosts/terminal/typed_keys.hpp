#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hosts/key_sequences.hpp"
#include "hosts/stdin_keys.hpp"
#include "hosts/terminal/terminal_query.hpp"

namespace zelv::hosts {

// The keys typed at the terminal, with the answers to the terminal question taken out whenever
// they come. An answer still owed at the end is waited for a little before the terminal is
// given back, so that the shell never reads it.
class TypedKeys {
 public:
  explicit TypedKeys(KeySource source) : keys_(source) {}
  ~TypedKeys();
  TypedKeys(const TypedKeys&) = delete;
  TypedKeys& operator=(const TypedKeys&) = delete;

  // Whole keys, an escape sequence one key, as StdinKeys gives them.
  bool key_waiting();
  // Waits for a key; nullopt once the input has ended or a break is pending.
  std::optional<screen::Key> read_key_press();
  std::optional<std::uint8_t> read_key();
  // The keys are typed at a terminal, not read from a pipe or a file.
  bool from_terminal() const { return keys_.from_terminal(); }
  // The answer, once, when it came complete after the question's wait.
  std::optional<TerminalAnswer> late_answer();

  // For ask_terminal: the reader its bytes go through; the terminal it leaves in raw mode
  // (false when the keys are not read from `fd`); when it asked and whether the answer came.
  AnswerReader& answers() { return reader_; }
  bool keep_raw_mode(int fd, const struct termios& saved, const struct termios& raw);
  void asked(std::chrono::steady_clock::time_point when, bool answered);

 private:
  void take(std::uint8_t byte);
  void gather();
  void complete_sequence();
  std::span<const std::uint8_t> typed_bytes() const;
  void await_owed_answer();

  StdinKeys keys_;
  AnswerReader reader_;
  std::string typed_;
  bool asked_ = false;
  bool owed_ = false;
  std::chrono::steady_clock::time_point asked_at_;
};

}  // namespace zelv::hosts

#include "hosts/terminal/typed_keys.hpp"

#include <algorithm>

namespace zelv::hosts {

TypedKeys::~TypedKeys() { await_owed_answer(); }

void TypedKeys::gather() {
  typed_ += reader_.take_keys();
  while (keys_.byte_waiting()) {
    if (const auto byte = keys_.read_byte_within(0)) take(*byte);
  }
}

std::span<const std::uint8_t> TypedKeys::typed_bytes() const {
  return {reinterpret_cast<const std::uint8_t*>(typed_.data()), typed_.size()};
}

// An escape begun is one key once its sequence is whole or its bytes stop coming.
void TypedKeys::complete_sequence() {
  while (!typed_.empty() && parse_key(typed_bytes(), true).outcome == KeyParse::incomplete) {
    const auto byte = keys_.read_byte_within(kEscapeWaitMs);
    if (!byte) return;
    take(*byte);
  }
}

bool TypedKeys::key_waiting() {
  gather();
  complete_sequence();
  return !typed_.empty();
}

std::optional<screen::Key> TypedKeys::read_key_press() {
  for (;;) {
    gather();
    if (!typed_.empty()) break;
    const auto byte = keys_.read_byte();
    if (!byte) return std::nullopt;
    take(*byte);
  }
  complete_sequence();
  const ParsedKey parsed = parse_key(typed_bytes(), false);
  typed_.erase(0, std::max<std::size_t>(parsed.length, 1));
  return parsed.outcome == KeyParse::key
             ? parsed.key
             : screen::Key{screen::KeyAction::other, screen::kEscapeCode};
}

std::optional<std::uint8_t> TypedKeys::read_key() {
  const auto key = read_key_press();
  if (!key) return std::nullopt;
  return key->code;
}

std::optional<TerminalAnswer> TypedKeys::late_answer() {
  if (!owed_) return std::nullopt;
  // What came while no key was asked for is still in the terminal.
  key_waiting();
  if (!reader_.answer().answered) return std::nullopt;
  owed_ = false;
  return reader_.answer();
}

bool TypedKeys::keep_raw_mode(int fd, const struct termios& saved, const struct termios& raw) {
  return keys_.take_raw_mode(fd, saved, raw);
}

void TypedKeys::asked(std::chrono::steady_clock::time_point when, bool answered) {
  asked_ = true;
  owed_ = !answered;
  asked_at_ = when;
}

// Keys go through as they come until the question was asked; then an escape waits a moment
// for what follows it, in case it begins an answer.
void TypedKeys::take(std::uint8_t byte) {
  if (!asked_) {
    typed_ += static_cast<char>(byte);
    return;
  }
  reader_.take(static_cast<char>(byte));
  while (const int patience = reader_.patience_ms()) {
    const auto more = keys_.read_byte_within(patience);
    if (!more) {
      reader_.give_up();
      break;
    }
    reader_.take(static_cast<char>(*more));
  }
  typed_ += reader_.take_keys();
}

void TypedKeys::await_owed_answer() {
  if (!owed_) return;
  const auto deadline =
      std::min(asked_at_ + std::chrono::milliseconds(kLateAnswerMs),
               std::chrono::steady_clock::now() + std::chrono::milliseconds(kOwedAnswerMs));
  while (!reader_.answer().answered && !keys_.ended()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const auto byte = keys_.read_byte_within(static_cast<int>(std::max<long>(left.count(), 0)));
    if (byte) {
      reader_.take(static_cast<char>(*byte));
    } else if (left.count() <= 0) {
      return;
    }
  }
}

}  // namespace zelv::hosts

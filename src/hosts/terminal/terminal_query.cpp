#include "hosts/terminal/terminal_query.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "files/file_io.hpp"
#include "hosts/break_signal.hpp"
#include "hosts/terminal/typed_keys.hpp"

namespace zelv::hosts {
namespace {

constexpr std::string_view kKittyStart = "\x1b_G";
constexpr std::string_view kAttributesStart = "\x1b[?";
constexpr std::string_view kStringEnd = "\x1b\\";
constexpr std::size_t kMostAnswer = 4096;

bool is_parameter(char c) { return (c >= '0' && c <= '9') || c == ';'; }

bool same_terminal_in_foreground() {
  struct stat in {
  }, out{};
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) return false;
  if (fstat(STDIN_FILENO, &in) != 0 || fstat(STDOUT_FILENO, &out) != 0) return false;
  return in.st_rdev == out.st_rdev && in_foreground(STDOUT_FILENO);
}

}  // namespace

AnswerReader::Held AnswerReader::held_kind() const {
  const std::string_view held = held_;
  if (held.size() > kMostAnswer) return Held::keys;
  if (held.size() < kKittyStart.size()) {
    return held.size() == 1 || held[1] == '_' || held[1] == '[' ? Held::begun : Held::keys;
  }
  if (held.starts_with(kKittyStart)) {
    return held.size() > kKittyStart.size() && held.ends_with(kStringEnd) ? Held::kitty_reply
                                                                          : Held::begun;
  }
  if (!held.starts_with(kAttributesStart)) return Held::keys;
  const char last = held.back();
  if (held.size() > kAttributesStart.size() && last == 'c') return Held::attributes;
  if (held.size() > kAttributesStart.size() && last == 'S') return Held::graphics;
  return held.size() == kAttributesStart.size() || is_parameter(last) ? Held::begun : Held::keys;
}

void AnswerReader::take(char byte) {
  if (held_.empty() && byte != '\x1b') {
    keys_ += byte;
    return;
  }
  held_ += byte;
  switch (held_kind()) {
    case Held::begun:
      return;
    case Held::kitty_reply:
      answer_kitty();
      break;
    case Held::graphics:
      answer_graphics();
      break;
    case Held::attributes:
      answer_attributes();
      break;
    case Held::keys: {
      // The first byte is a key; an answer may begin further on.
      const std::string rest = held_.substr(1);
      keys_ += held_[0];
      held_.clear();
      take(rest);
      return;
    }
  }
  held_.clear();
}

void AnswerReader::take(std::string_view bytes) {
  for (char byte : bytes) take(byte);
}

int AnswerReader::patience_ms() const {
  if (held_.empty()) return 0;
  // An escape key alone, or the start of one of its sequences, is not kept waiting long.
  return held_.size() < kKittyStart.size() ? kAnswerWaitMs : kAnswerRestMs;
}

void AnswerReader::give_up() {
  keys_ += held_;
  held_.clear();
}

std::string AnswerReader::take_keys() { return std::exchange(keys_, {}); }

void AnswerReader::answer_kitty() {
  const std::string_view reply = std::string_view(held_).substr(
      kKittyStart.size(), held_.size() - kKittyStart.size() - kStringEnd.size());
  if (reply.starts_with("i=31") && reply.ends_with(";OK")) answer_.kitty = true;
}

std::vector<std::string_view> AnswerReader::held_parameters() const {
  const std::string_view parameters = std::string_view(held_).substr(
      kAttributesStart.size(), held_.size() - kAttributesStart.size() - 1);
  std::vector<std::string_view> out;
  for (std::size_t from = 0; from <= parameters.size();) {
    std::size_t to = parameters.find(';', from);
    if (to == std::string_view::npos) to = parameters.size();
    out.push_back(parameters.substr(from, to - from));
    from = to + 1;
  }
  return out;
}

// `2;0;WIDTH;HEIGHT`: the sixel geometry's item, read successfully.
void AnswerReader::answer_graphics() {
  const std::vector<std::string_view> p = held_parameters();
  if (p.size() != 4 || p[0] != "2" || p[1] != "0") return;
  GraphicsLimit limit;
  const auto number = [](std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value > 0;
  };
  if (!number(p[2], limit.width) || !number(p[3], limit.height)) return;
  answer_.sixel_limit = limit;
}

void AnswerReader::answer_attributes() {
  answer_.answered = true;
  for (std::string_view parameter : held_parameters())
    if (parameter == "4") answer_.sixel = true;
}

TerminalAnswer parse_terminal_answer(std::string_view bytes) {
  AnswerReader reader;
  reader.take(bytes);
  return reader.answer();
}

std::optional<TerminalAnswer> ask_terminal(TypedKeys& typed, std::string_view question,
                                           int wait_ms) {
  if (!same_terminal_in_foreground()) return std::nullopt;
  struct termios saved {};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
  struct termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // A signal during the question must find the terminal to put back, as during the key waits.
  register_terminal_restore(STDIN_FILENO, &saved, &raw);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    unregister_terminal_restore(STDIN_FILENO);
    return std::nullopt;
  }
  files::write_all(STDOUT_FILENO, std::span(reinterpret_cast<const std::uint8_t*>(question.data()),
                                            question.size()));
  const auto asked_at = std::chrono::steady_clock::now();

  AnswerReader& reader = typed.answers();
  const auto deadline = asked_at + std::chrono::milliseconds(wait_ms);
  for (std::size_t read_so_far = 0; !reader.answer().answered && read_so_far < kMostAnswer;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char chunk[256];
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    reader.take(std::string_view(chunk, static_cast<std::size_t>(got)));
    read_so_far += static_cast<std::size_t>(got);
  }
  const bool answered = reader.answer().answered;
  if (answered || !typed.keep_raw_mode(STDIN_FILENO, saved, raw)) {
    unregister_terminal_restore(STDIN_FILENO);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
  typed.asked(asked_at, answered);
  return reader.answer();
}

}  // namespace zelv::hosts

#include "hosts/terminal/terminal_query.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "files/file_io.hpp"
#include "hosts/break_signal.hpp"

namespace zelv::hosts {
namespace {

constexpr std::string_view kAttributesStart = "\x1b[?";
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

std::size_t answer_end(std::string_view bytes) {
  for (std::size_t at = bytes.find(kAttributesStart); at != std::string_view::npos;
       at = bytes.find(kAttributesStart, at + 1)) {
    std::size_t end = at + kAttributesStart.size();
    while (end < bytes.size() && is_parameter(bytes[end])) ++end;
    if (end < bytes.size() && bytes[end] == 'c') return end + 1;
  }
  return std::string_view::npos;
}

TerminalAnswer parse_terminal_answer(std::string_view bytes) {
  TerminalAnswer answer;
  for (std::size_t at = bytes.find("\x1b_G"); at != std::string_view::npos;
       at = bytes.find("\x1b_G", at + 1)) {
    const std::size_t stop = bytes.find("\x1b\\", at);
    const std::string_view reply =
        bytes.substr(at + 3, stop == std::string_view::npos ? 0 : stop - at - 3);
    if (reply.starts_with("i=31") && reply.ends_with(";OK")) answer.kitty = true;
  }
  const std::size_t end = answer_end(bytes);
  if (end == std::string_view::npos) return answer;
  answer.answered = true;
  const std::size_t start = bytes.rfind(kAttributesStart, end) + kAttributesStart.size();
  const std::string_view parameters = bytes.substr(start, end - 1 - start);
  for (std::size_t from = 0; from <= parameters.size();) {
    std::size_t to = parameters.find(';', from);
    if (to == std::string_view::npos) to = parameters.size();
    if (parameters.substr(from, to - from) == "4") answer.sixel = true;
    from = to + 1;
  }
  return answer;
}

std::string typed_ahead(std::string_view bytes) {
  std::string typed;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::string_view rest = bytes.substr(at);
    if (rest.starts_with("\x1b_G")) {
      const std::size_t stop = rest.find("\x1b\\");
      at += stop == std::string_view::npos ? rest.size() : stop + 2;
    } else if (rest.starts_with(kAttributesStart) && answer_end(rest) != std::string_view::npos &&
               rest.find(kAttributesStart, 1) > answer_end(rest)) {
      at += answer_end(rest);
    } else {
      typed += bytes[at++];
    }
  }
  return typed;
}

std::optional<TerminalAnswer> ask_terminal(std::string& typed, int wait_ms) {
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
  const auto* question = reinterpret_cast<const std::uint8_t*>(kTerminalQuestion.data());
  files::write_all(STDOUT_FILENO, std::span(question, kTerminalQuestion.size()));

  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (answer_end(bytes) == std::string::npos && bytes.size() < kMostAnswer) {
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
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  // An answer cut off by the wait may still be on its way: what has come of it goes.
  const bool whole = answer_end(bytes) != std::string::npos;
  unregister_terminal_restore(STDIN_FILENO);
  tcsetattr(STDIN_FILENO, whole ? TCSANOW : TCSAFLUSH, &saved);
  typed = typed_ahead(bytes);
  return parse_terminal_answer(bytes);
}

}  // namespace zelv::hosts

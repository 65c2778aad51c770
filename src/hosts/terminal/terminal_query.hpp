#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelv::hosts {

// A kitty graphics query, then the primary device attributes: every terminal answers the
// second, so its answer ends the wait.
inline constexpr std::string_view kTerminalQuestion =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
inline constexpr int kAnswerWaitMs = 100;

struct TerminalAnswer {
  bool answered = false;  // the device attributes came back
  bool kitty = false;
  bool sixel = false;  // attribute 4
  friend bool operator==(const TerminalAnswer&, const TerminalAnswer&) = default;
};

TerminalAnswer parse_terminal_answer(std::string_view bytes);
// Where the device attributes' answer ends in `bytes`, or npos while it is incomplete.
std::size_t answer_end(std::string_view bytes);

// What was typed before the answer came: `bytes` without the answers to the question.
std::string typed_ahead(std::string_view bytes);

// nullopt: the terminal cannot be asked (standard input and output are not the same terminal,
// or this job is not in its foreground).
using AskTerminal = std::function<std::optional<TerminalAnswer>()>;

// Asks the terminal of standard input and output, in raw mode for the question only, and reads
// the whole answer, so that none of it is left for the shell; keys typed meanwhile go to `typed`.
std::optional<TerminalAnswer> ask_terminal(std::string& typed, int wait_ms = kAnswerWaitMs);

}  // namespace zelv::hosts

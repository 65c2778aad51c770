#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelv::hosts {

class TypedKeys;

// A kitty graphics query, the largest sixel image (XTSMGRAPHICS), then the primary device
// attributes: every terminal answers the last, and answers in order, so its answer ends the wait.
inline constexpr std::string_view kTerminalQuestion =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?2;1;0S\x1b[c";
// A multiplexer (tmux, screen) takes a graphics query it does not know for the pane's title:
// there only the device attributes are asked, which it answers for itself.
inline constexpr std::string_view kAttributesQuestion = "\x1b[c";
inline constexpr int kAnswerWaitMs = 100;
// How long a begun answer is waited for to its end. An answer still owed at the end is waited
// for up to kLateAnswerMs after the question, but no more than kOwedAnswerMs: a terminal that
// never answers costs kAnswerWaitMs + kOwedAnswerMs in all. A slow link's answer is rarely owed
// by then: the terminal answers before it draws the picture that followed the question, so it
// comes ahead of any key typed at that picture.
inline constexpr int kAnswerRestMs = 1000;
inline constexpr int kLateAnswerMs = 1000;
inline constexpr int kOwedAnswerMs = 200;

// The largest sixel image the terminal draws; 0: not said.
struct GraphicsLimit {
  int width = 0;
  int height = 0;
  friend bool operator==(const GraphicsLimit&, const GraphicsLimit&) = default;
};

struct TerminalAnswer {
  bool answered = false;  // the device attributes came back
  bool kitty = false;
  bool sixel = false;  // attribute 4
  GraphicsLimit sixel_limit;
  friend bool operator==(const TerminalAnswer&, const TerminalAnswer&) = default;
};

// Splits what the terminal sends into the keys typed and the answers to kTerminalQuestion
// (`ESC _ G ... ESC \`, `ESC [ ? ... S` and `ESC [ ? ... c`), byte by byte: an answer split across
// reads, or coming late between keys, is still taken out.
class AnswerReader {
 public:
  void take(char byte);
  void take(std::string_view bytes);
  // How long to wait for the rest of an answer begun in what was taken; 0 when none is begun.
  int patience_ms() const;
  // The rest did not come: what was held back is keys after all.
  void give_up();
  // The keys found so far, taken out.
  std::string take_keys();
  const TerminalAnswer& answer() const { return answer_; }

 private:
  enum class Held { begun, kitty_reply, graphics, attributes, keys };
  Held held_kind() const;
  void answer_kitty();
  std::vector<std::string_view> held_parameters() const;
  void answer_graphics();
  void answer_attributes();

  std::string held_;
  std::string keys_;
  TerminalAnswer answer_;
};

// What `bytes` answer, taken as one read.
TerminalAnswer parse_terminal_answer(std::string_view bytes);

// nullopt: the terminal cannot be asked (standard input and output are not the same terminal,
// or this job is not in its foreground).
using AskTerminal = std::function<std::optional<TerminalAnswer>()>;

// Asks the terminal of standard input and output and waits `wait_ms` for the answer, in raw
// mode; keys typed meanwhile go to `typed`. An answer not complete by then is read later from
// `typed`, which keeps the terminal in raw mode meanwhile, so that none of it is echoed or left
// for the shell.
std::optional<TerminalAnswer> ask_terminal(TypedKeys& typed,
                                           std::string_view question = kTerminalQuestion,
                                           int wait_ms = kAnswerWaitMs);

}  // namespace zelv::hosts

#pragma once

#include <optional>
#include <string_view>

#include "hosts/terminal/terminal_query.hpp"
#include "hosts/terminal_choice.hpp"

struct ChafaTermInfo;

namespace zelv::hosts {

// The ways a terminal can show a picture, best first; `none` shows only the text.
enum class PictureForm { kitty, iterm, sixel, symbols_truecolor, symbols_256, symbols_16, none };

std::string_view picture_form_name(PictureForm form);
bool shows_pixels(PictureForm form);

// Chafa's terminal database entry for the terminal named by `envp`, with COLORTERM's word for
// true colour heeded for every terminal type. The caller unrefs it.
ChafaTermInfo* detect_terminal(char** envp);

// The form as `choice` says, or in `automatic` what the environment makes certain, else what
// `ask` learns from the terminal, else what chafa's terminal database supposes.
class FormChoice {
 public:
  FormChoice(char** envp, TerminalChoice choice, const ChafaTermInfo* info, const AskTerminal& ask);
  PictureForm form() const { return form_; }
  // The largest sixel image, as the terminal or else its type says; 0 where none is known.
  GraphicsLimit sixel_limit() const { return sixel_limit_; }
  // The terminal answered after the wait: true when that changes the form.
  bool take_late_answer(const TerminalAnswer& answer);

 private:
  std::optional<PictureForm> answered_form(const TerminalAnswer& answer) const;
  void take_limit(const TerminalAnswer& answer);

  PictureForm symbols_;
  PictureForm form_;
  GraphicsLimit sixel_limit_;
  bool awaiting_answer_ = false;
};

}  // namespace zelv::hosts

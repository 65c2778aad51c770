#include "hosts/terminal/picture_form.hpp"

#include <chafa.h>

#include "hosts/terminal/terminal_detect.hpp"

namespace zelv::hosts {
namespace {

PictureForm symbol_form(const ChafaTermInfo* info) {
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
    return PictureForm::symbols_truecolor;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
    return PictureForm::symbols_256;
  return PictureForm::symbols_16;
}

PictureForm best_form(const ChafaTermInfo* info) {
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    return PictureForm::kitty;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return PictureForm::sixel;
  return symbol_form(info);
}

std::optional<PictureForm> chosen_form(TerminalChoice choice, PictureForm symbols) {
  switch (choice) {
    case TerminalChoice::kitty:
      return PictureForm::kitty;
    case TerminalChoice::sixel:
      return PictureForm::sixel;
    case TerminalChoice::iterm:
      return PictureForm::iterm;
    case TerminalChoice::symbols:
      return symbols;
    case TerminalChoice::automatic:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::string_view picture_form_name(PictureForm form) {
  switch (form) {
    case PictureForm::kitty:
      return "kitty";
    case PictureForm::iterm:
      return "iterm";
    case PictureForm::sixel:
      return "sixel";
    case PictureForm::symbols_truecolor:
      return "symbols, true colour";
    case PictureForm::symbols_256:
      return "symbols, 256 colours";
    case PictureForm::symbols_16:
      return "symbols, 16 colours";
    case PictureForm::none:
      return "none";
  }
  return "?";
}

bool shows_pixels(PictureForm form) {
  return form == PictureForm::kitty || form == PictureForm::iterm || form == PictureForm::sixel;
}

ChafaTermInfo* detect_terminal(char** envp) {
  ChafaTermDb* db = chafa_term_db_get_default();
  ChafaTermInfo* info = chafa_term_db_detect(db, envp);
  // The terminal's own word for true colour; chafa heeds it for some terminal types only
  // (tmux-256color, not screen-256color; "truecolor", not "24bit").
  const std::string_view colourterm = env_value(envp, "COLORTERM");
  if ((colourterm == "truecolor" || colourterm == "24bit") &&
      !chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) {
    char direct_term[] = "TERM=xterm-256color";
    char* direct_env[] = {direct_term, nullptr};
    ChafaTermInfo* direct = chafa_term_db_detect(db, direct_env);
    chafa_term_info_supplement(info, direct);
    chafa_term_info_unref(direct);
  }
  return info;
}

FormChoice::FormChoice(char** envp, TerminalChoice choice, const ChafaTermInfo* info,
                       const AskTerminal& ask) {
  const EnvironmentSays says = environment_says(envp);
  sixel_limit_ = says.sixel_limit;
  symbols_ = says.form == PictureForm::symbols_16 || !says.colour ? PictureForm::symbols_16
                                                                  : symbol_form(info);
  if (const auto chosen = chosen_form(choice, symbols_)) {
    form_ = *chosen;
  } else if (says.form) {
    form_ = *says.form;
  } else if (const std::optional<TerminalAnswer> answer = ask ? ask() : std::nullopt;
             answer && answered_form(*answer)) {
    form_ = *answered_form(*answer);
    take_limit(*answer);
  } else {
    // Nothing came back yet: the terminal database's word for the terminal type, until the
    // answer comes.
    form_ = best_form(info);
    awaiting_answer_ = answer.has_value();
  }
}

std::optional<PictureForm> FormChoice::answered_form(const TerminalAnswer& answer) const {
  if (answer.kitty) return PictureForm::kitty;
  if (answer.sixel) return PictureForm::sixel;
  if (answer.answered) return symbols_;
  return std::nullopt;
}

void FormChoice::take_limit(const TerminalAnswer& answer) {
  if (answer.sixel_limit.width > 0) sixel_limit_ = answer.sixel_limit;
}

bool FormChoice::take_late_answer(const TerminalAnswer& answer) {
  if (!awaiting_answer_) return false;
  const std::optional<PictureForm> form = answered_form(answer);
  if (!form) return false;
  awaiting_answer_ = false;
  take_limit(answer);
  const bool changed = *form != form_;
  form_ = *form;
  return changed;
}

}  // namespace zelv::hosts

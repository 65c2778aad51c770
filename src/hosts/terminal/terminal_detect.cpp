#include "hosts/terminal/terminal_detect.hpp"

#include <string>

namespace zelv::hosts {
namespace {

// Families of TERM whose members all show colours; anything else must say so itself.
constexpr std::string_view kColourFamilies[] = {
    "xterm",   "screen", "tmux",    "rxvt",  "linux",   "foot",    "kitty",   "alacritty",
    "konsole", "gnome",  "vte",     "putty", "st",      "mlterm",  "wezterm", "mintty",
    "cygwin",  "ansi",   "iterm",   "iTerm", "contour", "ghostty", "eterm",   "Eterm",
    "aterm",   "kterm",  "termite", "rio",   "fbterm",  "jfbterm", "cons25",  "dvtm"};

bool of_family(std::string_view term, std::string_view family) {
  return term == family ||
         (term.starts_with(family) && term.size() > family.size() && term[family.size()] == '-');
}

bool colour_term(std::string_view term) {
  for (std::string_view family : kColourFamilies)
    if (of_family(term, family)) return true;
  return term.find("color") != std::string_view::npos ||
         term.find("256") != std::string_view::npos ||
         term.find("direct") != std::string_view::npos;
}

}  // namespace

std::string_view env_value(char** envp, std::string_view name) {
  for (char** entry = envp; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=')
      return text.substr(name.size() + 1);
  }
  return {};
}

bool multiplexed(char** envp) {
  const std::string_view term = env_value(envp, "TERM");
  return of_family(term, "tmux") || of_family(term, "screen") || !env_value(envp, "TMUX").empty() ||
         !env_value(envp, "STY").empty();
}

EnvironmentSays environment_says(char** envp) {
  EnvironmentSays says;
  const std::string_view term = env_value(envp, "TERM");
  const std::string_view program = env_value(envp, "TERM_PROGRAM");
  // tmux and screen pass on the variables of the terminal they run in, not its pictures.
  const bool multiplexed = hosts::multiplexed(envp);
  says.colour = colour_term(term) || !env_value(envp, "COLORTERM").empty();
  if (of_family(term, "xterm") && term != "xterm-kitty") says.sixel_limit = kXtermSixelLimit;
  if (term.empty() || term == "dumb" || !says.colour) {
    says.colour = false;
    says.form = PictureForm::none;
  } else if (term == "xterm-kitty" ||
             (!multiplexed && !env_value(envp, "KITTY_WINDOW_ID").empty())) {
    says.form = PictureForm::kitty;
  } else if (multiplexed) {
    // The outer terminal's variables come through, its pictures do not.
  } else if (program == "iTerm.app" || program == "WezTerm" || program == "mintty" ||
             env_value(envp, "LC_TERMINAL") == "iTerm2" || of_family(term, "mintty") ||
             of_family(term, "wezterm")) {
    says.form = PictureForm::iterm;
  } else if (term == "linux") {
    // The console answers the questions, but draws no pictures.
    says.form = PictureForm::symbols_16;
  }
  return says;
}

}  // namespace zelv::hosts

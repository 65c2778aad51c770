#include "hosts/terminal_choice.hpp"

namespace zelv::hosts {
std::optional<TerminalChoice> parse_terminal_choice(std::string_view name) {
  if (name == "auto") return TerminalChoice::automatic;
  if (name == "kitty") return TerminalChoice::kitty;
  if (name == "sixel") return TerminalChoice::sixel;
  if (name == "iterm") return TerminalChoice::iterm;
  if (name == "symbols") return TerminalChoice::symbols;
  return std::nullopt;
}

}  // namespace zelv::hosts

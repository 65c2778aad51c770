#include "hosts/terminal_choice.hpp"

namespace zelv::hosts {
namespace {

TerminalChoice chosen = TerminalChoice::automatic;

}  // namespace

std::optional<TerminalChoice> parse_terminal_choice(std::string_view name) {
  if (name == "auto") return TerminalChoice::automatic;
  if (name == "kitty") return TerminalChoice::kitty;
  if (name == "sixel") return TerminalChoice::sixel;
  if (name == "iterm") return TerminalChoice::iterm;
  if (name == "symbols") return TerminalChoice::symbols;
  return std::nullopt;
}

void set_terminal_choice(TerminalChoice choice) { chosen = choice; }
TerminalChoice terminal_choice() { return chosen; }

}  // namespace zelv::hosts

#pragma once

#include <optional>
#include <string_view>

namespace zelv::hosts {

// How the terminal front end prints pictures: `automatic` lets the environment and the terminal
// itself decide.
enum class TerminalChoice { automatic, kitty, sixel, iterm, symbols };

std::optional<TerminalChoice> parse_terminal_choice(std::string_view name);

}  // namespace zelv::hosts

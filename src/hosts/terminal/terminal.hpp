#pragma once

#include <memory>
#include <string>

#include "hosts/terminal_choice.hpp"
#include "screen/front_end.hpp"

namespace zelv::hosts {

bool terminal_available();
// nullptr, with `error` set, when standard output is not a terminal.
std::unique_ptr<screen::FrontEnd> make_terminal_front_end(
    std::string& error, TerminalChoice choice = TerminalChoice::automatic);

}  // namespace zelv::hosts

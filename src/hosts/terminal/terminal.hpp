#pragma once

#include "hosts/module_abi.hpp"
#include "hosts/terminal_choice.hpp"

namespace zelv::hosts {

bool terminal_available();
// None when standard output is not a terminal.
MadeFrontEnd make_terminal_front_end(const FrontEndSettings& settings = {});

}  // namespace zelv::hosts

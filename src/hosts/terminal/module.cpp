#include "hosts/module_abi.hpp"
#include "hosts/terminal/terminal.hpp"

using zelv::hosts::make_terminal_front_end;
using zelv::hosts::terminal_available;

ZELV_FRONT_END_MODULE(terminal_available, make_terminal_front_end)

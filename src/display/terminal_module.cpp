#include "display/front_end_module.hpp"
#include "display/front_ends.hpp"

using zelv::display::make_terminal_front_end;
using zelv::display::terminal_available;

ZELV_FRONT_END_MODULE(terminal_available, make_terminal_front_end)

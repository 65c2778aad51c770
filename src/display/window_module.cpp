#include "display/front_end_module.hpp"
#include "display/front_ends.hpp"

using zelv::display::make_window_front_end;
using zelv::display::window_available;

ZELV_FRONT_END_MODULE(window_available, make_window_front_end)

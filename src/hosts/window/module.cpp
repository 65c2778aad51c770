#include "hosts/module_abi.hpp"
#include "hosts/window/window.hpp"

using zelv::hosts::make_window_front_end;
using zelv::hosts::window_available;

ZELV_FRONT_END_MODULE(window_available, make_window_front_end)

#pragma once

#include <memory>
#include <string>

#include "screen/front_end.hpp"

namespace zelv::hosts {

// A real desktop to open a window on (not a dummy video driver).
bool window_available();
// nullptr, with `error` set, when no window can be opened.
// `square_pixels`: the screen's 640x400 as it is, else at the PC-98 monitor's 4:3.
std::unique_ptr<screen::FrontEnd> make_window_front_end(std::string& error,
                                                        bool square_pixels = false);

}  // namespace zelv::hosts

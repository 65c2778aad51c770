#pragma once

#include <memory>
#include <string>

#include "screen/front_end.hpp"

namespace zelv::hosts {

// A real desktop to open a window on (not a dummy video driver).
bool window_available();
// nullptr, with `error` set, when no window can be opened.
std::unique_ptr<screen::FrontEnd> make_window_front_end(std::string& error);

}  // namespace zelv::hosts

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/front_end.hpp"

namespace zelv::display {

enum class DisplayChoice { automatic, none, window, terminal };

std::optional<DisplayChoice> parse_display_choice(std::string_view name);

// Keys from standard input, nothing shown.
std::unique_ptr<FrontEnd> make_none_front_end();
// nullptr, with `error` set, when no window can be opened.
std::unique_ptr<FrontEnd> make_window_front_end(std::string& error);
// nullptr, with `error` set, when standard output is not a terminal.
std::unique_ptr<FrontEnd> make_terminal_front_end(std::string& error);

// A real desktop to open a window on (not a dummy video driver).
bool window_available();
bool terminal_available();

// `automatic`: the window where a desktop is, else the terminal, else none.
std::unique_ptr<FrontEnd> make_front_end(DisplayChoice choice, std::string& error);

}  // namespace zelv::display

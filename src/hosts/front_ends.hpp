#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "screen/front_end.hpp"

namespace zelv::hosts {

enum class DisplayChoice { automatic, none, window, terminal };

std::optional<DisplayChoice> parse_display_choice(std::string_view name);

// Keys from standard input, nothing shown.
std::unique_ptr<screen::FrontEnd> make_none_front_end();

// `automatic`: the window where a desktop is, else the terminal, else none. A module that
// cannot be loaded or refuses: nullptr with `error` set, for a choice that named it.
std::unique_ptr<screen::FrontEnd> make_front_end(DisplayChoice choice, std::string& error);

}  // namespace zelv::hosts

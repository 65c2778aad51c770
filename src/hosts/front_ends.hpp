#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/module_abi.hpp"
#include "screen/front_end.hpp"

namespace zelv::hosts {

enum class DisplayChoice { automatic, none, window, terminal };

std::optional<DisplayChoice> parse_display_choice(std::string_view name);

// Keys from standard input (or the terminal, as `keys` says), nothing shown.
std::unique_ptr<screen::FrontEnd> make_none_front_end(KeySource keys = KeySource::standard_input);

struct FrontEndChoice {
  std::unique_ptr<screen::FrontEnd> front_end;  // nullptr: `error` says why
  std::string error;
  // Why each module that `automatic` would have used could not be loaded.
  std::vector<std::string> passed_over;
  // `automatic` found neither a desktop nor a terminal.
  bool shows_nothing = false;
};

// `automatic`: the window where a desktop is, else the terminal, else none. A module that
// cannot be loaded or refuses, for a choice that named it: no front end.
FrontEndChoice make_front_end(DisplayChoice choice, const FrontEndSettings& settings);

}  // namespace zelv::hosts

#pragma once

#include <optional>
#include <string_view>

#include "hosts/terminal/picture_form.hpp"

namespace zelv::hosts {

std::string_view env_value(char** envp, std::string_view name);

// What the environment alone tells of the terminal.
struct EnvironmentSays {
  std::optional<PictureForm> form;  // set when nothing need be asked
  bool colour = true;               // a terminal known to show colours
};

EnvironmentSays environment_says(char** envp);
// Inside tmux or screen, which pass on the variables of the terminal they run in.
bool multiplexed(char** envp);

}  // namespace zelv::hosts

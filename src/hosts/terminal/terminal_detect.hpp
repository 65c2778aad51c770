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
  // Until the terminal says otherwise: xterm drops a sixel image beyond its maxGraphicSize,
  // 1000x1000 unless configured, and so may what calls itself xterm.
  GraphicsLimit sixel_limit;
};

inline constexpr GraphicsLimit kXtermSixelLimit{1000, 1000};

EnvironmentSays environment_says(char** envp);
// Inside tmux or screen, which pass on the variables of the terminal they run in.
bool multiplexed(char** envp);

}  // namespace zelv::hosts

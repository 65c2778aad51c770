#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>

#include "screen/key_action.hpp"

// Keys typed while a picture draws in a walk that waits at every picture: the renderers' poll
// sees only those that cut the picture short; the others are kept for the picture's wait.
namespace zelv::hosts {

inline constexpr std::uint8_t kCutKey = ' ';

inline bool ends_run(const screen::Key& key) { return key.action == screen::KeyAction::quit; }

// A key the poll should read: Space, or one that ends the run.
inline bool cut_waiting(const std::deque<screen::Key>& keys) {
  return std::any_of(keys.begin(), keys.end(),
                     [](const screen::Key& key) { return key.code == kCutKey || ends_run(key); });
}

// The poll's read: a key that ends the run cuts the picture and stays, first, for the wait that
// follows (what was typed before it is dropped); a space cuts it and is gone. Space's code.
inline std::uint8_t take_cut(std::deque<screen::Key>& keys) {
  const auto quit = std::find_if(keys.begin(), keys.end(), ends_run);
  if (quit != keys.end()) {
    keys.erase(keys.begin(), quit);
  } else {
    const auto space = std::find_if(keys.begin(), keys.end(),
                                    [](const screen::Key& key) { return key.code == kCutKey; });
    if (space != keys.end()) keys.erase(space);
  }
  return kCutKey;
}

}  // namespace zelv::hosts

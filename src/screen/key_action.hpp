#pragma once

#include <cstdint>

namespace zelv::screen {

// What a key asks the viewer to do (the keys are in screen/keys.hpp). The front ends tell it;
// only the driver acts on it. A front end's own actions are none of these.
enum class KeyAction : std::uint8_t { next, previous, first, last, quit, other };

// A key press: what it asks for, and the character read_key gives for it. A key that sends an
// escape sequence, or none at all (an arrow in the window), gives Escape's code.
struct Key {
  KeyAction action = KeyAction::other;
  std::uint8_t code = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr std::uint8_t kEscapeCode = 0x1B;

}  // namespace zelv::screen

#pragma once

#include <cstdint>

namespace zelv::screen {

// What a key asks the viewer to do. The front ends tell it; only the driver acts on it.
enum class KeyAction : std::uint8_t {
  next,        // Right, Down, PageDown, Space, Enter, n
  previous,    // Left, Up, PageUp, Backspace, p
  first,       // Home
  last,        // End
  quit,        // q, Escape
  fullscreen,  // f, F11: the window's own, never passed on
  other,
};

// A key press: what it asks for, and the character read_key gives for it. A key that sends an
// escape sequence, or none at all (an arrow in the window), gives Escape's code.
struct Key {
  KeyAction action = KeyAction::other;
  std::uint8_t code = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr std::uint8_t kEscapeCode = 0x1B;

// A key that is one character: what that character asks for wherever it is typed.
constexpr KeyAction action_of_code(std::uint8_t code) {
  switch (code) {
    case ' ':
    case '\r':
    case '\n':
    case 'n':
      return KeyAction::next;
    case '\b':
    case 0x7F:  // what a terminal's Backspace sends
    case 'p':
      return KeyAction::previous;
    case 'q':
    case kEscapeCode:
      return KeyAction::quit;
    default:
      return KeyAction::other;
  }
}

}  // namespace zelv::screen

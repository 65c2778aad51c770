#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "screen/keys.hpp"

// The window's keys as a PC-98 keyboard sends them. Printable keys come as text (SDL_TEXTINPUT),
// so that the desktop's layout decides the character; the rest are told by their keysym.
namespace zelv::hosts {

// The code of a key that gives no text (Return, Escape, CTRL with a letter...), or nothing.
std::optional<std::uint8_t> control_code(const SDL_Keysym& key);

// How a key asks the window to change its size.
enum class WindowSize : std::uint8_t { kept, bigger, smaller, first };

// A key press in the window: for the viewer, or the window's own fullscreen or size.
struct WindowKey {
  screen::Key key;
  bool fullscreen = false;
  WindowSize size = WindowSize::kept;
  friend bool operator==(const WindowKey&, const WindowKey&) = default;
};

// A key press told by its keysym: the named keys of the table (with Escape's code when they have
// none), and the keys control_code knows; nothing for the keys that give text.
std::optional<WindowKey> keysym_key(const SDL_Keysym& key);

// A typed character as a key.
WindowKey typed_key(std::uint8_t code);

// The key press of `f` itself, whose text toggles fullscreen.
bool is_fullscreen_letter(const SDL_Keysym& key);
// The key press of `+`, `-` or `=`, whose text changes the window's size.
bool is_size_key(const SDL_Keysym& key);

// Shift, CTRL, the locks and the like: held with another key, not a key press of their own.
bool modifier_only(SDL_Keycode sym);

// CTRL+C breaks the run instead of being typed.
bool is_break_key(const SDL_Keysym& key);

// The codes of a text typed in the window: ASCII as it is, half-width katakana as their one-byte
// codes 0xA1-0xDF. Any other character has no key of its own on a PC-98 and gives nothing.
std::vector<std::uint8_t> typed_codes(std::string_view utf8);

}  // namespace zelv::hosts

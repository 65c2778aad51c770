#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/key_action.hpp"

// The one table of keys: every front end tells which key was pressed, the table what it asks
// for; the help names them from it.
namespace zelv::screen {

// The keys that type no character, as the window and the terminal alike tell them apart.
enum class NamedKey : std::uint8_t {
  right,
  down,
  page_down,
  left,
  up,
  page_up,
  home,
  end,
  enter,
  backspace,
  escape,
  f11,
};

inline constexpr std::array<std::string_view, 12> kKeyNames = {
    "Right", "Down", "PageDown", "Left",      "Up",     "PageUp",
    "Home",  "End",  "Enter",    "Backspace", "Escape", "F11"};

// A key of the table: a named one, or the key that types `character`.
struct BoundKey {
  std::optional<NamedKey> named;
  std::uint8_t character = 0;
  friend bool operator==(const BoundKey&, const BoundKey&) = default;
};

constexpr BoundKey key_named(NamedKey named) { return {named, 0}; }
constexpr BoundKey key_typing(char character) {
  return {std::nullopt, static_cast<std::uint8_t>(character)};
}

// What a key of the table asks for: the viewer's actions, then those a front end keeps for
// itself. A front end's own action is done where the key is read; it never reaches the viewer.
enum class BoundAction : std::uint8_t {
  next,
  previous,
  first,
  last,
  quit,
  fullscreen,
  bigger,
  smaller,
  first_size,
};

struct KeyBinding {
  BoundKey key;
  BoundAction action;
};

inline constexpr auto kKeyBindings = std::to_array<KeyBinding>({
    {key_named(NamedKey::right), BoundAction::next},
    {key_named(NamedKey::down), BoundAction::next},
    {key_named(NamedKey::page_down), BoundAction::next},
    {key_typing(' '), BoundAction::next},
    {key_named(NamedKey::enter), BoundAction::next},
    {key_typing('n'), BoundAction::next},
    {key_named(NamedKey::left), BoundAction::previous},
    {key_named(NamedKey::up), BoundAction::previous},
    {key_named(NamedKey::page_up), BoundAction::previous},
    {key_named(NamedKey::backspace), BoundAction::previous},
    {key_typing('p'), BoundAction::previous},
    {key_named(NamedKey::home), BoundAction::first},
    {key_named(NamedKey::end), BoundAction::last},
    {key_typing('q'), BoundAction::quit},
    {key_named(NamedKey::escape), BoundAction::quit},
    {key_typing('f'), BoundAction::fullscreen},
    {key_named(NamedKey::f11), BoundAction::fullscreen},
    {key_typing('+'), BoundAction::bigger},
    {key_typing('-'), BoundAction::smaller},
    {key_typing('='), BoundAction::first_size},
});

constexpr std::optional<BoundAction> bound_action(BoundKey key) {
  for (const KeyBinding& binding : kKeyBindings) {
    if (binding.key == key) return binding.action;
  }
  return std::nullopt;
}

// The viewer's part of an action; nothing for a front end's own.
constexpr std::optional<KeyAction> viewer_action(BoundAction action) {
  switch (action) {
    case BoundAction::next:
      return KeyAction::next;
    case BoundAction::previous:
      return KeyAction::previous;
    case BoundAction::first:
      return KeyAction::first;
    case BoundAction::last:
      return KeyAction::last;
    case BoundAction::quit:
      return KeyAction::quit;
    case BoundAction::fullscreen:
    case BoundAction::bigger:
    case BoundAction::smaller:
    case BoundAction::first_size:
      break;
  }
  return std::nullopt;
}

// What a key asks of the viewer where the front end keeps no action of its own: a key the table
// binds to such an action is as any other key.
constexpr KeyAction viewer_action_of(BoundKey key) {
  const auto action = bound_action(key);
  if (!action) return KeyAction::other;
  return viewer_action(*action).value_or(KeyAction::other);
}

inline std::string key_name(const BoundKey& key) {
  if (key.named) return std::string(kKeyNames[static_cast<std::size_t>(*key.named)]);
  if (key.character == ' ') return "Space";
  return std::string(1, static_cast<char>(key.character));
}

// A character as a terminal sends it: Enter, Backspace and Escape come as characters there.
constexpr BoundKey key_of_code(std::uint8_t code) {
  switch (code) {
    case '\r':
    case '\n':
      return key_named(NamedKey::enter);
    case '\b':
    case 0x7F:  // what a terminal's Backspace sends
      return key_named(NamedKey::backspace);
    case kEscapeCode:
      return key_named(NamedKey::escape);
    default:
      return {std::nullopt, code};
  }
}

// A key that is one character: what that character asks for wherever it is typed.
constexpr KeyAction action_of_code(std::uint8_t code) {
  return viewer_action_of(key_of_code(code));
}

}  // namespace zelv::screen

#include "hosts/window/key_map.hpp"

#include "screen/encoding.hpp"

namespace zelv::hosts {

std::optional<std::uint8_t> control_code(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 0x0D;
    case SDLK_ESCAPE:
      return 0x1B;
    case SDLK_BACKSPACE:
      return 0x08;
    case SDLK_TAB:
      return 0x09;
    case SDLK_DELETE:
      return 0x7F;
    default:
      break;
  }
  if ((key.mod & KMOD_CTRL) && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    return static_cast<std::uint8_t>(key.sym - SDLK_a + 1);
  }
  return std::nullopt;
}

namespace {

using screen::BoundAction;
using screen::KeyAction;
using screen::NamedKey;

std::optional<NamedKey> named_key(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RIGHT:
      return NamedKey::right;
    case SDLK_DOWN:
      return NamedKey::down;
    case SDLK_PAGEDOWN:
      return NamedKey::page_down;
    case SDLK_LEFT:
      return NamedKey::left;
    case SDLK_UP:
      return NamedKey::up;
    case SDLK_PAGEUP:
      return NamedKey::page_up;
    case SDLK_HOME:
      return NamedKey::home;
    case SDLK_END:
      return NamedKey::end;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return NamedKey::enter;
    case SDLK_BACKSPACE:
      return NamedKey::backspace;
    case SDLK_ESCAPE:
      return NamedKey::escape;
    case SDLK_F11:
      return NamedKey::f11;
    default:
      return std::nullopt;
  }
}

// An action the window has not made its own is as any other key.
WindowKey window_key(screen::BoundKey key, std::uint8_t code) {
  const auto action = screen::bound_action(key);
  if (action == BoundAction::fullscreen) return {{KeyAction::other, code}, true};
  if (action == BoundAction::bigger) return {{KeyAction::other, code}, false, WindowSize::bigger};
  if (action == BoundAction::smaller) return {{KeyAction::other, code}, false, WindowSize::smaller};
  if (action == BoundAction::first_size) {
    return {{KeyAction::other, code}, false, WindowSize::first};
  }
  if (!action) return {{KeyAction::other, code}};
  return {{screen::viewer_action(*action).value_or(KeyAction::other), code}};
}

}  // namespace

std::optional<WindowKey> keysym_key(const SDL_Keysym& key) {
  const auto code = control_code(key);
  if (const auto named = named_key(key.sym)) {
    return window_key(screen::key_named(*named), code.value_or(screen::kEscapeCode));
  }
  if (code) return WindowKey{{KeyAction::other, *code}};
  return std::nullopt;
}

WindowKey typed_key(std::uint8_t code) { return window_key(screen::key_of_code(code), code); }

bool is_fullscreen_letter(const SDL_Keysym& key) {
  return key.sym == SDLK_f && (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI | KMOD_SHIFT)) == 0;
}

bool is_size_key(const SDL_Keysym& key) {
  if ((key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return false;
  switch (key.sym) {
    case SDLK_PLUS:
    case SDLK_MINUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
    case SDLK_KP_MINUS:
    case SDLK_KP_EQUALS:
      return true;
    default:
      return false;
  }
}

bool modifier_only(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

bool is_break_key(const SDL_Keysym& key) { return (key.mod & KMOD_CTRL) && key.sym == SDLK_c; }

std::vector<std::uint8_t> typed_codes(std::string_view utf8) {
  constexpr char32_t kFirstKatakana = 0xFF61;
  constexpr char32_t kLastKatakana = 0xFF9F;
  std::vector<std::uint8_t> codes;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto code = screen::decode_utf8(utf8, pos);
    if (!code) {
      ++pos;
    } else if (*code < 0x80) {
      codes.push_back(static_cast<std::uint8_t>(*code));
    } else if (*code >= kFirstKatakana && *code <= kLastKatakana) {
      codes.push_back(static_cast<std::uint8_t>(*code - kFirstKatakana + 0xA1));
    }
  }
  return codes;
}

}  // namespace zelv::hosts

// The window's key mapping on keysyms and texts made by hand: no desktop needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/window/key_map.hpp"

namespace zelv {
namespace {

SDL_Keysym key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.sym = sym;
  keysym.mod = mod;
  return keysym;
}

struct ControlCase {
  const char* name;
  SDL_Keysym key;
  std::optional<std::uint8_t> code;
};

TEST(WindowKeys, KeysWithoutTextSendTheirPc98Codes) {
  const ControlCase cases[] = {
      {"Return", key(SDLK_RETURN), 0x0D},
      {"keypad Enter", key(SDLK_KP_ENTER), 0x0D},
      {"shift+Return", key(SDLK_RETURN, KMOD_LSHIFT), 0x0D},
      {"Escape", key(SDLK_ESCAPE), 0x1B},
      {"BackSpace", key(SDLK_BACKSPACE), 0x08},
      {"Tab", key(SDLK_TAB), 0x09},
      {"Delete", key(SDLK_DELETE), 0x7F},
      {"ctrl+a", key(SDLK_a, KMOD_LCTRL), 0x01},
      {"right ctrl+m", key(SDLK_m, KMOD_RCTRL), 0x0D},
      {"ctrl+shift+z", key(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT), 0x1A},
      // Printable keys come as text, not here.
      {"a", key(SDLK_a), std::nullopt},
      {"shift+a", key(SDLK_a, KMOD_LSHIFT), std::nullopt},
      {"space", key(SDLK_SPACE), std::nullopt},
      {"ctrl+1", key(SDLK_1, KMOD_LCTRL), std::nullopt},
      {"alt+a", key(SDLK_a, KMOD_LALT), std::nullopt},
      {"F1", key(SDLK_F1), std::nullopt},
      {"Left", key(SDLK_LEFT), std::nullopt},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hosts::control_code(c.key), c.code);
  }
}

TEST(WindowKeys, ModifiersAloneAreNoKeyPress) {
  for (const SDL_Keycode sym :
       {SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT, SDLK_RALT, SDLK_LGUI,
        SDLK_RGUI, SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK, SDLK_MODE}) {
    EXPECT_TRUE(hosts::modifier_only(sym)) << SDL_GetKeyName(sym);
  }
  for (const SDL_Keycode sym : {SDLK_a, SDLK_SPACE, SDLK_RETURN, SDLK_ESCAPE, SDLK_F1, SDLK_LEFT}) {
    EXPECT_FALSE(hosts::modifier_only(sym)) << SDL_GetKeyName(sym);
  }
}

TEST(WindowKeys, OnlyCtrlCBreaks) {
  EXPECT_TRUE(hosts::is_break_key(key(SDLK_c, KMOD_LCTRL)));
  EXPECT_TRUE(hosts::is_break_key(key(SDLK_c, KMOD_RCTRL)));
  EXPECT_TRUE(hosts::is_break_key(key(SDLK_c, KMOD_LCTRL | KMOD_LSHIFT)));
  EXPECT_FALSE(hosts::is_break_key(key(SDLK_c)));
  EXPECT_FALSE(hosts::is_break_key(key(SDLK_c, KMOD_LSHIFT)));
  EXPECT_FALSE(hosts::is_break_key(key(SDLK_d, KMOD_LCTRL)));
}

struct TextCase {
  const char* name;
  std::string text;
  std::vector<std::uint8_t> codes;
};

TEST(WindowKeys, TypedTextGivesAsciiAndHalfWidthKatakana) {
  const TextCase cases[] = {
      {"one letter", "a", {0x61}},
      {"several at once", "x Y1/", {'x', ' ', 'Y', '1', '/'}},
      {"first katakana", "\uFF61", {0xA1}},
      {"a katakana", "\uFF71", {0xB1}},
      {"last katakana", "\uFF9F", {0xDF}},
      {"mixed", "a\uFF76b", {0x61, 0xB6, 0x62}},
      {"just before the katakana", "\uFF60", {}},
      {"just after the katakana", "\uFFA0", {}},
      {"full-width katakana", "\u30A2", {}},
      {"Latin-1", "\u00E9z", {'z'}},
      {"outside the BMP", "\U0001F600!", {'!'}},
      {"no UTF-8", "\xFF\x80q", {'q'}},
      {"cut short", "\xEF\xBD", {}},
      {"cut short before a letter", "\xEF\xBDq", {'q'}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hosts::typed_codes(c.text), c.codes);
  }
}

}  // namespace
}  // namespace zelv

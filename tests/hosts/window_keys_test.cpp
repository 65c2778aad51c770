// The window's key mapping on keysyms and texts made by hand, then the keys and fullscreen of a
// window on a private X server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/window/key_map.hpp"
#include "hosts/window/layout.hpp"
#include "hosts/window/window.hpp"
#include "sample_dumps.hpp"
#include "screen/key_action.hpp"
#include "screen/screen_model.hpp"
#include "support/window_run.hpp"
#include "support/x_server.hpp"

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

using hosts::WindowKey;
using screen::Key;
using screen::KeyAction;

// A key for the viewer, and the window's own fullscreen key.
WindowKey viewer(KeyAction action, std::uint8_t code) { return {Key{action, code}}; }
WindowKey fullscreen(std::uint8_t code) { return {Key{KeyAction::other, code}, true}; }

struct KeysymCase {
  const char* name;
  SDL_Keysym key;
  std::optional<WindowKey> pressed;
};

TEST(WindowKeys, KeysWithoutTextTellTheirAction) {
  const KeysymCase cases[] = {
      {"Right", key(SDLK_RIGHT), viewer(KeyAction::next, 0x1B)},
      {"Down", key(SDLK_DOWN), viewer(KeyAction::next, 0x1B)},
      {"PageDown", key(SDLK_PAGEDOWN), viewer(KeyAction::next, 0x1B)},
      {"Return", key(SDLK_RETURN), viewer(KeyAction::next, 0x0D)},
      {"keypad Enter", key(SDLK_KP_ENTER), viewer(KeyAction::next, 0x0D)},
      {"Left", key(SDLK_LEFT), viewer(KeyAction::previous, 0x1B)},
      {"shift+Up", key(SDLK_UP, KMOD_LSHIFT), viewer(KeyAction::previous, 0x1B)},
      {"PageUp", key(SDLK_PAGEUP), viewer(KeyAction::previous, 0x1B)},
      {"BackSpace", key(SDLK_BACKSPACE), viewer(KeyAction::previous, 0x08)},
      {"Home", key(SDLK_HOME), viewer(KeyAction::first, 0x1B)},
      {"End", key(SDLK_END), viewer(KeyAction::last, 0x1B)},
      {"Escape", key(SDLK_ESCAPE), viewer(KeyAction::quit, 0x1B)},
      {"F11", key(SDLK_F11), fullscreen(0x1B)},
      // Keys with a code but no action of their own.
      {"Delete", key(SDLK_DELETE), viewer(KeyAction::other, 0x7F)},
      {"Tab", key(SDLK_TAB), viewer(KeyAction::other, 0x09)},
      {"ctrl+h", key(SDLK_h, KMOD_LCTRL), viewer(KeyAction::other, 0x08)},
      // Printable keys come as text; other keys are none of the program's.
      {"q", key(SDLK_q), std::nullopt},
      {"F1", key(SDLK_F1), std::nullopt},
  };
  for (const KeysymCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hosts::keysym_key(c.key), c.pressed);
  }
}

TEST(WindowKeys, TypedLettersTellTheirAction) {
  EXPECT_EQ(hosts::typed_key(' '), viewer(KeyAction::next, ' '));
  EXPECT_EQ(hosts::typed_key('n'), viewer(KeyAction::next, 'n'));
  EXPECT_EQ(hosts::typed_key('p'), viewer(KeyAction::previous, 'p'));
  EXPECT_EQ(hosts::typed_key('q'), viewer(KeyAction::quit, 'q'));
  EXPECT_EQ(hosts::typed_key('f'), fullscreen('f'));
  EXPECT_EQ(hosts::typed_key('F'), viewer(KeyAction::other, 'F'));
  EXPECT_EQ(hosts::typed_key(0xB1), viewer(KeyAction::other, 0xB1));
  // The f key's own press is no key of the program's; with a modifier it is.
  EXPECT_TRUE(hosts::is_fullscreen_letter(key(SDLK_f)));
  EXPECT_FALSE(hosts::is_fullscreen_letter(key(SDLK_f, KMOD_LSHIFT)));
  EXPECT_FALSE(hosts::is_fullscreen_letter(key(SDLK_f, KMOD_LCTRL)));
}

TEST(WindowKeys, FullscreenUsesTheLargestWholeScaleCentred) {
  struct Case {
    int width, height;
    SDL_Rect area;
  };
  for (const Case& c :
       {Case{1920, 1080, {320, 140, 1280, 800}}, Case{1600, 1000, {160, 100, 1280, 800}},
        Case{1280, 800, {0, 0, 1280, 800}}, Case{2560, 1600, {0, 0, 2560, 1600}},
        Case{1279, 1000, {319, 300, 640, 400}},
        // Smaller than the screen: as in a window, the largest area that fits.
        Case{320, 240, {0, 20, 320, 200}}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const SDL_Rect area = hosts::whole_scale_area(c.width, c.height);
    EXPECT_EQ(area.x, c.area.x);
    EXPECT_EQ(area.y, c.area.y);
    EXPECT_EQ(area.w, c.area.w);
    EXPECT_EQ(area.h, c.area.h);
  }
}

// ---- on a desktop ------------------------------------------------------------------------------

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::kDesktopPatience;
using testing::press;
using testing::ScopedEnv;
using testing::XServer;

// A window of this process, shown and polled until the desktop has it; 0 when it never comes.
unsigned long own_window(const XServer& x, screen::FrontEnd& front_end,
                         const screen::ScreenModel& screen) {
  front_end.picture_complete(screen);
  const auto deadline = std::chrono::steady_clock::now() + kDesktopPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string found =
        x.run("xdotool search --onlyvisible --pid " + std::to_string(getpid()));
    if (const unsigned long id = std::strtoul(found.c_str(), nullptr, 10); id != 0) return id;
    front_end.key_waiting(screen);
  }
  return 0;
}

TEST(WindowKeysOnADesktop, EachKeyArrivesOnceWithItsAction) {
  START_X(x, 1600, 1000);
  ScopedEnv display("DISPLAY", x.name().c_str());
  std::string error;
  auto front_end = hosts::make_window_front_end(error);
  ASSERT_NE(front_end, nullptr) << error;
  screen::ScreenModel screen;
  const unsigned long window = own_window(x, *front_end, screen);
  ASSERT_NE(window, 0u);
  x.must_run("xdotool windowfocus --sync " + std::to_string(window));

  struct Case {
    const char* keys;
    std::vector<Key> pressed;
  };
  const Case cases[] = {
      {"Right Down Next space Return n",
       {{KeyAction::next, 0x1B},
        {KeyAction::next, 0x1B},
        {KeyAction::next, 0x1B},
        {KeyAction::next, ' '},
        {KeyAction::next, 0x0D},
        {KeyAction::next, 'n'}}},
      {"Left Up Prior BackSpace p",
       {{KeyAction::previous, 0x1B},
        {KeyAction::previous, 0x1B},
        {KeyAction::previous, 0x1B},
        {KeyAction::previous, 0x08},
        {KeyAction::previous, 'p'}}},
      {"Home End", {{KeyAction::first, 0x1B}, {KeyAction::last, 0x1B}}},
      {"q Escape", {{KeyAction::quit, 'q'}, {KeyAction::quit, 0x1B}}},
      {"x Tab", {{KeyAction::other, 'x'}, {KeyAction::other, 0x09}}},
      // The renderers' poll reads the same keys by their characters.
      {"Right", {{KeyAction::next, 0x1B}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    x.must_run(std::string("xdotool key --delay 0 ") + c.keys);
    for (const Key& k : c.pressed) EXPECT_EQ(front_end->read_key_press(screen), k);
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(front_end->key_waiting(screen));
  }
  x.must_run("xdotool key --delay 0 Left");
  EXPECT_EQ(front_end->read_key(screen), 0x1B);

  // A paste far longer than anyone reads is kept only up to a bound, each key once.
  x.must_run("xdotool type --delay 0 " + std::string(100, 'x'));
  std::this_thread::sleep_for(200ms);
  int kept = 0;
  while (front_end->key_waiting(screen)) {
    EXPECT_EQ(front_end->read_key_press(screen), (Key{KeyAction::other, 'x'}));
    ++kept;
  }
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 64);
}

class WindowFullscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    testing::write_file(dir_ / "A.SC8", samples::screen8_gradient());
    testing::write_file(dir_ / "B.SC8", samples::screen8_gradient());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// f and F11 ask the desktop for fullscreen and back; there the screen is at a whole scale in the
// middle, black around it, where a window shows the largest 16:10 area. Xvfb has no window
// manager to give the window the whole desktop: the test sizes it as one would. Neither key is
// the key a wait waits for.
TEST_F(WindowFullscreen, FAndF11ToggleItWithoutEndingTheWait) {
  START_X(x, 1600, 1000);
  testing::WindowRun run(x, dir_, {"--square-pixels", "--snapshot=snaps", "/k", "A.SC8", "B.SC8"});
  ASSERT_TRUE(run.wait_for_bells(1)) << run.errors();
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  const std::string id = std::to_string(window);
  x.must_run("xdotool windowsize --sync " + id + " 1600 1000");
  const fs::path first = dir_ / "snaps" / "0001-A.SC8.png";
  const testing::Image screen = testing::read_snapshot(first);
  auto fullscreen_shown = [&] {
    return testing::differences(testing::screenshot(x, window, dir_), screen, 2, 160, 100).empty();
  };
  for (const char* keys : {"f", "F11"}) {
    SCOPED_TRACE(keys);
    press(x, window, keys);
    EXPECT_EQ(testing::wait_until_shown(x, window, first, 2, 160, 100, dir_), "");
    press(x, window, keys);
    bool left = false;
    for (const auto deadline = std::chrono::steady_clock::now() + kDesktopPatience;
         !left && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
      left = !fullscreen_shown();
    }
    EXPECT_TRUE(left) << "back to the 16:10 area of the window";
  }
  EXPECT_FALSE(fs::exists(dir_ / "snaps" / "0002-B.SC8.png")) << "the wait is on the first";
  press(x, window, "Right");
  EXPECT_TRUE(run.wait_for_bells(2)) << run.errors();
  press(x, window, "Escape");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

}  // namespace
}  // namespace zelv

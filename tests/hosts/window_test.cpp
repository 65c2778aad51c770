// The window as a person uses it: a private X server (Xvfb), the real binary, keys typed with
// xdotool and screenshots taken with ImageMagick's import.
#include "hosts/window/window.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sample_dumps.hpp"
#include "screen/break_request.hpp"
#include "screen/front_end.hpp"
#include "screen/screen_model.hpp"
#include "support/e2e_fixture.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"
#include "support/window_image.hpp"
#include "support/window_run.hpp"
#include "support/x_server.hpp"

// Last: it brings in Xlib, whose macros must meet no other header.
#include "support/x_close_request.hpp"

namespace zelv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::colour_text;
using testing::Geometry;
using testing::Image;
using testing::kDesktopPatience;
using testing::press;
using testing::read_snapshot;
using testing::ScopedEnv;
using testing::screenshot;
using testing::title_of;
using testing::wait_until_shown;
using testing::window_size;
using testing::WindowRun;
using testing::XServer;

class WindowTest : public testing::InDirectory {
 protected:
  void SetUp() override {
    InDirectory::SetUp();
    testing::write_file(dir_ / "A.SC5", samples::screen5_colour_bars());
    testing::write_file(dir_ / "A.PL5", samples::screen5_bars_palette_file());
    testing::write_file(dir_ / "B.SC7", samples::screen7_test_card());
    testing::write_file(dir_ / "C.SC8", samples::screen8_gradient());
    testing::write_file(dir_ / "D.SC8", samples::screen8_gradient());
  }

  fs::path snapshot(int number, const std::string& name) const {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%04d-", number);
    return dir_ / "snaps" / (prefix + name + ".png");
  }
};

// ---- the cases -------------------------------------------------------------------------------

TEST_F(WindowTest, ShowsTheSnapshotScaledUpAndGoesOnAfterAKey) {
  START_DESKTOP(x);
  WindowRun run(x, dir_, {"--square-pixels", "--snapshot=snaps", "/k", "A.SC5", "B.SC7"});
  ASSERT_TRUE(run.wait_for_bells(1)) << run.errors();
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  EXPECT_NE(title_of(x, window).find("\"ZELV - A.SC5\""), std::string::npos) << title_of(x, window);
  EXPECT_EQ(wait_until_shown(x, window, snapshot(1, "A.SC5"), 2, 0, 0, dir_), "");

  // Waiting for a key: the next file does not come on its own.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(fs::exists(snapshot(2, "B.SC7")));
  press(x, window, "x");
  ASSERT_TRUE(run.wait_for_bells(2)) << run.errors();
  EXPECT_NE(title_of(x, window).find("\"ZELV - B.SC7\""), std::string::npos) << title_of(x, window);
  EXPECT_EQ(wait_until_shown(x, window, snapshot(2, "B.SC7"), 2, 0, 0, dir_), "");

  press(x, window, "x");  // the wait step
  press(x, window, "x");  // the last picture's stay
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

struct ScaleCase {
  int desktop_width, desktop_height;
  int scale;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
  *out << c.desktop_width << "x" << c.desktop_height << " desktop, scale " << c.scale;
}

class WindowScale : public WindowTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(WindowScale, OpensAtTheLargestWholeScaleThatFits) {
  const ScaleCase c = GetParam();
  START_X(x, c.desktop_width, c.desktop_height);
  WindowRun run(x, dir_, {"--square-pixels", "--snapshot=snaps", "B.SC7"});
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  const Geometry size = window_size(x, window);
  EXPECT_EQ(size.width, 640 * c.scale);
  EXPECT_EQ(size.height, 400 * c.scale);
  EXPECT_EQ(wait_until_shown(x, window, snapshot(1, "B.SC7"), c.scale, 0, 0, dir_), "");
  press(x, window, "q");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowScale,
                         ::testing::Values(ScaleCase{1920, 1200, 3}, ScaleCase{1600, 1000, 2},
                                           ScaleCase{1279, 1200, 1}));

TEST_F(WindowTest, KeepsSixteenToTenWithBlackBarsWhenResized) {
  START_X(x, 1600, 1200);
  WindowRun run(x, dir_, {"--square-pixels", "--snapshot=snaps", "B.SC7"});
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  ASSERT_EQ(wait_until_shown(x, window, snapshot(1, "B.SC7"), 2, 0, 0, dir_), "");
  const std::string id = std::to_string(window);

  // Wider than 16:10: bars left and right; taller: bars above and below.
  x.must_run("xdotool windowsize --sync " + id + " 1600 800");
  EXPECT_EQ(wait_until_shown(x, window, snapshot(1, "B.SC7"), 2, 160, 0, dir_), "");
  x.must_run("xdotool windowsize --sync " + id + " 1280 1000");
  EXPECT_EQ(wait_until_shown(x, window, snapshot(1, "B.SC7"), 2, 0, 100, dir_), "");

  // A scale that is no whole number: 1000 wide gives 625 high, 37 or 38 rows of bar above.
  // Every screen pixel is then 1.5625 window pixels; its centre must show its own colour.
  x.must_run("xdotool windowsize --sync " + id + " 1000 700");
  const Image screen = read_snapshot(snapshot(1, "B.SC7"));
  std::string last;
  for (const auto deadline = Clock::now() + kDesktopPatience; Clock::now() < deadline;) {
    const Image shot = screenshot(x, window, dir_);
    ASSERT_EQ(shot.width, 1000);
    ASSERT_EQ(shot.height, 700);
    for (const int top : {37, 38}) {
      last.clear();
      for (int sy = 0; sy < 400 && last.empty(); ++sy) {
        for (int sx = 0; sx < 640 && last.empty(); ++sx) {
          const int wx = (2 * sx + 1) * 1000 / 1280;
          const int wy = top + (2 * sy + 1) * 625 / 800;
          if (!std::equal(screen.at(sx, sy), screen.at(sx, sy) + 3, shot.at(wx, wy))) {
            last = "screen pixel (" + std::to_string(sx) + "," + std::to_string(sy) + ") shows " +
                   colour_text(shot.at(wx, wy)) + ", expected " + colour_text(screen.at(sx, sy)) +
                   " (bar of " + std::to_string(top) + ")";
          }
        }
      }
      for (int wy = 0; wy < top - 1 && last.empty(); ++wy) {
        for (int wx = 0; wx < 1000 && last.empty(); ++wx) {
          if (colour_text(shot.at(wx, wy)) != "0,0,0" ||
              colour_text(shot.at(wx, 699 - wy)) != "0,0,0")
            last = "bar not black at row " + std::to_string(wy);
        }
      }
      if (last.empty()) break;
    }
    if (last.empty()) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(last, "");
  press(x, window, "q");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

// Without --square-pixels the screen has the PC-98 monitor's 4:3: 640x400 at 1280x960 on this
// desktop, each row 2.4 window rows, and at 1000x900 letterboxed to 1000x750. Sharp scaling keeps
// every pixel whose neighbours share its colour exactly that colour, rows of even height.
TEST_F(WindowTest, ShowsTheMonitorsFourToThreeSharplyScaled) {
  START_X(x, 1600, 1200);
  WindowRun run(x, dir_, {"--snapshot=snaps", "B.SC7"});
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  const Geometry size = window_size(x, window);
  EXPECT_EQ(size.width, 1280);
  EXPECT_EQ(size.height, 960);
  const std::string id = std::to_string(window);
  struct Area {
    int width, height, top, shown_height;
  };
  for (const Area area : {Area{1280, 960, 0, 960}, Area{1000, 900, 75, 750}}) {
    SCOPED_TRACE(std::to_string(area.width) + "x" + std::to_string(area.height));
    if (area.width != 1280) {
      x.must_run("xdotool windowsize --sync " + id + " " + std::to_string(area.width) + " " +
                 std::to_string(area.height));
    }
    std::string last = "no snapshot";
    for (const auto deadline = Clock::now() + kDesktopPatience; Clock::now() < deadline;) {
      const Image screen = read_snapshot(snapshot(1, "B.SC7"));
      const Image shot = screenshot(x, window, dir_);
      if (screen.width == 0 || shot.width != area.width || shot.height != area.height) continue;
      last.clear();
      int compared = 0;
      const auto same = [&screen](int sx, int sy, const std::uint8_t* colour) {
        return std::equal(colour, colour + 3, screen.at(sx, sy));
      };
      for (int sy = 1; sy < 399 && last.empty(); ++sy) {
        for (int sx = 1; sx < 639 && last.empty(); ++sx) {
          const std::uint8_t* own = screen.at(sx, sy);
          bool flat = true;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) flat = flat && same(sx + dx, sy + dy, own);
          if (!flat) continue;
          ++compared;
          const int wx = (2 * sx + 1) * area.width / 1280;
          const int wy = area.top + (2 * sy + 1) * area.shown_height / 800;
          if (!same(sx, sy, shot.at(wx, wy))) {
            last = "screen pixel (" + std::to_string(sx) + "," + std::to_string(sy) + ") shows " +
                   colour_text(shot.at(wx, wy)) + ", expected " + colour_text(own);
          }
        }
      }
      if (last.empty() && compared < 640 * 400 / 4) last = "too few flat pixels";
      for (int wx = 0; wx < area.width && last.empty() && area.top > 1; ++wx) {
        if (colour_text(shot.at(wx, 0)) != "0,0,0" ||
            colour_text(shot.at(wx, area.height - 1)) != "0,0,0")
          last = "bar not black at column " + std::to_string(wx);
      }
      if (last.empty()) break;
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(last, "");
  }
  press(x, window, "q");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

// + and - change the window by whole scales of its 4:3 screen, up to what fits the desktop, and =
// gives back the size it opened at; none of them moves the walk.
TEST_F(WindowTest, PlusMinusAndEqualsChangeAndResetTheSize) {
  START_X(x, 1600, 1200);
  WindowRun run(x, dir_, {"--snapshot=snaps", "A.SC5", "B.SC7"});
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  struct Step {
    const char* keys;
    int width, height;
  };
  for (const Step& step :
       {Step{"minus", 640, 480}, Step{"minus", 640, 480}, Step{"plus", 1280, 960},
        Step{"plus", 1280, 960}, Step{"minus", 640, 480}, Step{"equal", 1280, 960}}) {
    SCOPED_TRACE(step.keys);
    press(x, window, step.keys);
    Geometry size{};
    for (const auto deadline = Clock::now() + kDesktopPatience; Clock::now() < deadline;) {
      size = window_size(x, window);
      if (size.width == step.width && size.height == step.height) break;
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(size.width, step.width);
    EXPECT_EQ(size.height, step.height);
  }
  EXPECT_NE(title_of(x, window).find("[1/2] A.SC5"), std::string::npos) << title_of(x, window);
  press(x, window, "q");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
  EXPECT_FALSE(fs::exists(snapshot(2, "B.SC7")));
}

TEST_F(WindowTest, SpaceCutsAPictureShort) {
  START_DESKTOP(x);
  WindowRun run(x, dir_, {"--square-pixels", "--snapshot=snaps", "/k", "A.SC5", "C.SC8", "D.SC8"});
  ASSERT_TRUE(run.wait_for_bells(1)) << run.errors();
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  x.must_run("xdotool windowfocus --sync " + std::to_string(window));
  // Two spaces typed ahead while the program is busy: the wait step takes the first, the next
  // picture sees the second at its first key poll.
  kill(run.pid(), SIGSTOP);
  x.must_run("xdotool key --delay 0 space space");
  std::this_thread::sleep_for(200ms);
  kill(run.pid(), SIGCONT);
  ASSERT_TRUE(run.wait_for_bells(2)) << run.errors();
  press(x, window, "x");
  ASSERT_TRUE(run.wait_for_bells(3)) << run.errors();

  // Below the path line the cut picture is empty, the same picture drawn whole is not.
  auto drawn_below_text = [](const fs::path& path) {
    const testing::DecodedPng png = testing::read_png(path);
    EXPECT_TRUE(png.ok) << path;
    long drawn = 0;
    for (std::size_t i = 40 * 640; i < png.indices.size(); ++i) drawn += png.indices[i] != 0;
    return drawn;
  };
  EXPECT_EQ(drawn_below_text(snapshot(2, "C.SC8")), 0);
  EXPECT_GT(drawn_below_text(snapshot(3, "D.SC8")), 100000);
  EXPECT_EQ(wait_until_shown(x, window, snapshot(3, "D.SC8"), 2, 0, 0, dir_), "");
  press(x, window, "x");
  press(x, window, "x");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

enum class Close { request, destroy, ctrl_c };

struct CloseCase {
  const char* name;
  Close how;
  int exit_code_at_the_end;  // with nothing left to show, only a break is a break
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

void close_window(const XServer& x, unsigned long window, Close how) {
  switch (how) {
    case Close::request:
      testing::send_close_request(x, window);
      break;
    case Close::destroy:
      x.must_run("xdotool windowclose " + std::to_string(window));
      break;
    case Close::ctrl_c:
      press(x, window, "ctrl+c");
      break;
  }
}

class WindowClose : public WindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WindowClose, WhilePicturesRemainEndsTheRunAsABreak) {
  START_DESKTOP(x);
  WindowRun run(x, dir_, {"--square-pixels", "--snapshot=snaps", "/k", "A.SC5", "B.SC7"});
  ASSERT_TRUE(run.wait_for_bells(1)) << run.errors();
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  close_window(x, window, GetParam().how);
  EXPECT_EQ(run.wait_for_exit(), 130) << run.errors();
  EXPECT_FALSE(fs::exists(snapshot(2, "B.SC7")));
}

TEST_P(WindowClose, AfterTheLastFileEndsTheRun) {
  START_DESKTOP(x);
  WindowRun run(x, dir_, {"--square-pixels", "--snapshot=snaps", "A.SC5"});
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  ASSERT_EQ(wait_until_shown(x, window, snapshot(1, "A.SC5"), 2, 0, 0, dir_), "");
  close_window(x, window, GetParam().how);
  EXPECT_EQ(run.wait_for_exit(), GetParam().exit_code_at_the_end) << run.errors();
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowClose,
                         ::testing::Values(CloseCase{"CloseRequest", Close::request, 0},
                                           CloseCase{"ForcedDestroy", Close::destroy, 0},
                                           CloseCase{"CtrlC", Close::ctrl_c, 130}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, LastPictureStaysUntilAKey) {
  START_DESKTOP(x);
  WindowRun run(x, dir_, {"--square-pixels", "--snapshot=snaps", "A.SC5"});
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  ASSERT_EQ(wait_until_shown(x, window, snapshot(1, "A.SC5"), 2, 0, 0, dir_), "");
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(run.wait_for_exit(0ms).has_value()) << "ended without a key";
  // At the wait the title says where the walk stands and what the picture is.
  EXPECT_NE(title_of(x, window).find("\"[1/1] A.SC5 \u2014 SCREEN 5 256\u00d7212\""),
            std::string::npos)
      << title_of(x, window);
  EXPECT_EQ(wait_until_shown(x, window, snapshot(1, "A.SC5"), 2, 0, 0, dir_), "");
  press(x, window, "Shift_L");  // a modifier alone is no key press
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(run.wait_for_exit(0ms).has_value()) << "a lone Shift ended the run";
  // Next at the last picture stays there, a held key too; q ends the run.
  press(x, window, "Return Right Right");
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(run.wait_for_exit(0ms).has_value()) << "next at the last ended the run";
  EXPECT_FALSE(fs::exists(snapshot(2, "A.SC5"))) << "the last picture was shown again";
  press(x, window, "q");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

TEST_F(WindowTest, WindowModeWithoutADesktopIsAClearError) {
  START_DESKTOP(x);
  struct Case {
    std::string display;  // "" leaves DISPLAY unset
    std::string choice;
    int exit_code;
  };
  for (const Case& c : {Case{"", "--display=window", 1}, Case{":4242", "--display=window", 1},
                        Case{"", "--display=auto", 0}, Case{x.name(), "--display=none", 0}}) {
    SCOPED_TRACE(c.display + " " + c.choice);
    testing::RunSetup setup;
    setup.cwd = dir_;
    setup.no_input = true;
    if (!c.display.empty()) setup.env.push_back("DISPLAY=" + c.display);
    const testing::RunResult result = testing::run_zelv({c.choice, "--verbose", "A.SC5"}, setup);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    if (c.exit_code == 1) {
      EXPECT_NE(result.err.find("window"), std::string::npos) << result.err;
    } else {
      EXPECT_NE(result.out.find("A.SC5"), std::string::npos) << result.out;
    }
  }
}

// ---- the front end in this process -----------------------------------------------------------

// Puts up the window of a front end made in this process; the window, 0 when none comes. The
// front end is polled meanwhile, as a run would, so that it handles its events.
unsigned long show_own_window(const XServer& x, screen::FrontEnd& front_end,
                              const screen::ScreenModel& screen) {
  front_end.picture_complete(screen);
  unsigned long window = 0;
  for (const auto deadline = Clock::now() + kDesktopPatience;
       window == 0 && Clock::now() < deadline;) {
    window = std::strtoul(
        x.run("xdotool search --onlyvisible --pid " + std::to_string(getpid())).c_str(), nullptr,
        10);
    front_end.key_waiting(screen);
  }
  return window;
}

TEST(WindowFrontEnd, AvailableOnlyWithARealDesktop) {
  START_DESKTOP(x);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  {
    ScopedEnv display("DISPLAY", nullptr);
    EXPECT_FALSE(hosts::window_available());
  }
  {
    ScopedEnv display("DISPLAY", x.name().c_str());
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    EXPECT_FALSE(hosts::window_available());
    std::string error;
    EXPECT_EQ(hosts::make_window_front_end(error), nullptr);
    EXPECT_NE(error.find("dummy"), std::string::npos) << error;
  }
  {
    ScopedEnv display("DISPLAY", ":4242");
    EXPECT_FALSE(hosts::window_available());
    std::string error;
    EXPECT_EQ(hosts::make_window_front_end(error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  ScopedEnv display("DISPLAY", x.name().c_str());
  EXPECT_TRUE(hosts::window_available());
  std::string error;
  EXPECT_NE(hosts::make_window_front_end(error), nullptr) << error;
}

TEST(WindowFrontEnd, KeysArriveAsAPc98KeyboardSendsThem) {
  START_DESKTOP(x);
  ScopedEnv display("DISPLAY", x.name().c_str());
  std::string error;
  auto front_end = hosts::make_window_front_end(error);
  ASSERT_NE(front_end, nullptr) << error;
  screen::ScreenModel screen;
  const unsigned long window = show_own_window(x, *front_end, screen);
  ASSERT_NE(window, 0u);
  x.must_run("xdotool windowfocus --sync " + std::to_string(window));

  struct Case {
    const char* keys;
    std::vector<std::uint8_t> codes;
  };
  const Case cases[] = {
      {"space", {0x20}},
      {"Return", {0x0D}},
      {"KP_Enter", {0x0D}},
      {"Escape", {0x1B}},
      {"BackSpace", {0x08}},
      {"Tab", {0x09}},
      {"a", {0x61}},
      {"shift+a", {0x41}},
      {"1", {0x31}},
      {"slash", {0x2F}},
      {"ctrl+a", {0x01}},
      {"Shift_L a", {0x61}},
      {"x y z", {'x', 'y', 'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    x.must_run(std::string("xdotool key --delay 0 ") + c.keys);
    for (const std::uint8_t code : c.codes) EXPECT_EQ(front_end->read_key(screen), code);
    // Nothing more: a key gives its character once, not once as a key and once as text.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(front_end->key_waiting(screen));
  }
}

// The Display's key poll is the one place that throws a break: the window only asks for one, and
// a break asked for anywhere ends its waits.
TEST(WindowFrontEnd, BreaksEndTheWaitsWithoutThrowing) {
  START_DESKTOP(x);
  ScopedEnv display("DISPLAY", x.name().c_str());
  std::string error;
  auto front_end = hosts::make_window_front_end(error);
  ASSERT_NE(front_end, nullptr) << error;
  screen::ScreenModel screen;
  const unsigned long window = show_own_window(x, *front_end, screen);
  ASSERT_NE(window, 0u);

  press(x, window, "ctrl+c");
  std::optional<std::uint8_t> key = 0;
  EXPECT_NO_THROW(key = front_end->read_key(screen));
  EXPECT_EQ(key, std::nullopt);
  EXPECT_EQ(screen::request_break(0), 130);  // and none is pending any more

  // As from a signal: the last picture's stay ends at once.
  screen::request_break(130);
  std::optional<screen::Key> last;
  EXPECT_NO_THROW(last = front_end->read_last_key(screen));
  EXPECT_EQ(last, std::nullopt);
  EXPECT_EQ(screen::request_break(0), 130);
}

}  // namespace
}  // namespace zelv

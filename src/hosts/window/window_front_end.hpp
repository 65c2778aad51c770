#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/window/key_map.hpp"
#include "screen/font.hpp"
#include "screen/front_end.hpp"

// The window front end: window.cpp opens it and draws in it, window_events.cpp takes the
// desktop's events and the keys.
namespace zelv::hosts {

class WindowFrontEnd final : public screen::FrontEnd {
 public:
  static std::unique_ptr<WindowFrontEnd> open(std::string& error, bool square_pixels);
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  bool holds_pictures() const override { return true; }
  void hold_every_picture() override { holds_every_ = true; }
  void walk_position(std::string_view position) override;
  void entry_started(std::string_view path) override;
  bool key_waiting(const screen::ScreenModel& screen) override;
  std::optional<std::uint8_t> read_key(const screen::ScreenModel& screen) override;
  std::optional<screen::Key> read_key_press(const screen::ScreenModel& screen) override;
  void picture_complete(const screen::ScreenModel& screen) override;
  std::optional<screen::Key> read_last_key(const screen::ScreenModel& screen) override;
  void finish(const screen::ScreenModel& screen) override;

 private:
  explicit WindowFrontEnd(bool square_pixels) : square_pixels_(square_pixels) {}
  bool create(std::string& error);
  std::optional<screen::Key> wait_for_last_key(const screen::ScreenModel& screen);
  // Takes every event that has come; true when any of them was a key press.
  bool take_events();
  // Sleeps until the desktop sends something, or for one wait slice.
  void await_events();
  bool handle(const SDL_Event& event);
  void window_closed();
  // A key for the program, or the window's own fullscreen key; true when it was for the program.
  bool take_key(const WindowKey& key);
  void toggle_fullscreen();
  // A whole scale of the screen more or less, or the scale the window opened at.
  void change_size(WindowSize size);
  void show(const screen::ScreenModel& screen);
  void present();
  // The screen scaled up to `area` as emulators' sharp scaling does: to whole scales with nearest
  // pixels, then to the area filtered, so that no row or column is taller than another.
  void copy_sharp(const SDL_Rect& area);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* sharp_ = nullptr;  // the screen at whole scales, filtered from there to the window
  SDL_Point sharp_size_{0, 0};
  std::unique_ptr<screen::Font> font_;
  std::vector<std::uint8_t> composed_ = std::vector<std::uint8_t>(screen::kPixelCount);
  std::vector<std::uint32_t> rgb_ = std::vector<std::uint32_t>(screen::kPixelCount);
  std::deque<screen::Key> keys_;
  std::chrono::steady_clock::duration frame_ = std::chrono::microseconds(16667);
  std::chrono::steady_clock::time_point last_shown_{};
  std::chrono::steady_clock::time_point last_polled_{};
  bool shown_ = false;
  bool closed_ = false;
  bool finishing_ = false;
  bool fullscreen_ = false;
  bool square_pixels_;
  int first_scale_ = 1;
  int largest_scale_ = 1;     // that fits the desktop's usable area
  bool holds_every_ = false;  // the walk waits at every picture
  bool drawing_ = false;      // between an entry's start and its picture complete
};

}  // namespace zelv::hosts

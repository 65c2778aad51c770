#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "screen/front_end.hpp"
#include "screen/key_action.hpp"
#include "screen/screen_model.hpp"

namespace zelv::screen {

// The program's graphics screen and keyboard: the eight operations over an in-memory screen model.
class Display {
 public:
  explicit Display(FrontEnd& front_end) : front_end_(front_end) {}
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  std::int16_t set_display_mode(std::int16_t mode);
  void clear_screen(std::int16_t area);
  void set_color(std::int16_t index) { color_ = static_cast<std::uint8_t>(index & 0x0F); }
  void plot_pixel(std::int16_t x, std::int16_t y) {
    if (inside(x, y)) screen_.pixels[static_cast<std::size_t>(y) * kScreenWidth + x] = color_;
  }
  void fill_rect(std::int16_t control, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                 std::int16_t y2);
  // `colour`: blue << 16 | green << 8 | red, 4-bit levels.
  void set_palette_entry(std::int16_t index, std::uint32_t colour);
  void set_palette_colour(int index, const Rgb4& colour) { screen_.palette[index & 0x0F] = colour; }
  void set_palette(const DisplayPalette& palette) { screen_.palette = palette; }
  std::int16_t key_waiting();
  std::int16_t read_key();  // -1 once the input has ended

  // Waits for any key; false when no key can come any more.
  bool wait_for_key();
  // Waits for a key and tells what it asks for; nullopt when no key can come any more.
  std::optional<KeyAction> wait_for_action();
  // The host's wait after the last picture (FrontEnd::read_last_key); nullopt when it has none.
  std::optional<KeyAction> wait_for_last_action();
  // Throws BreakRequested when the user has broken the run; the key polls do this too.
  void check_break();

  // What the front end hears of the entries, each with the screen as it stands.
  void entry_started(std::string_view path) { front_end_.entry_started(path); }
  bool holds_pictures() const { return front_end_.holds_pictures(); }
  void hold_every_picture() { front_end_.hold_every_picture(); }
  void walk_position(std::string_view position) { front_end_.walk_position(position); }
  void picture_complete() { front_end_.picture_complete(screen_); }
  void nothing_drawn() { front_end_.nothing_drawn(screen_); }
  void finish() { front_end_.finish(screen_); }
  void broken_off() { front_end_.broken_off(screen_); }

  // Host side.
  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }
  std::uint8_t* row(int y) {
    return screen_.pixels.data() + static_cast<std::size_t>(y) * kScreenWidth;
  }
  std::uint8_t color() const { return color_; }

  static constexpr bool inside(int x, int y) {
    return static_cast<unsigned>(x) < kScreenWidth && static_cast<unsigned>(y) < kScreenHeight;
  }

 private:
  ScreenModel screen_;
  FrontEnd& front_end_;
  std::uint8_t color_ = 0;
};

}  // namespace zelv::screen

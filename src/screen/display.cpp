#include "screen/display.hpp"

#include <algorithm>

#include "screen/break_request.hpp"

namespace zelv::screen {
namespace {

// The PC-98's usual 16 colours (index bits: green 4, red 2, blue 1), 4-bit levels.
constexpr DisplayPalette kDefaultPalette = {{{0, 0, 0},
                                             {0, 0, 7},
                                             {7, 0, 0},
                                             {7, 0, 7},
                                             {0, 7, 0},
                                             {0, 7, 7},
                                             {7, 7, 0},
                                             {7, 7, 7},
                                             {4, 4, 4},
                                             {0, 0, 15},
                                             {15, 0, 0},
                                             {15, 0, 15},
                                             {0, 15, 0},
                                             {0, 15, 15},
                                             {15, 15, 0},
                                             {15, 15, 15}}};

}  // namespace

std::int16_t Display::set_display_mode(std::int16_t /*mode*/) {
  screen_.pixels.clear();
  screen_.palette = kDefaultPalette;
  screen_.text.clear();
  color_ = 0;
  return 1;
}

void Display::clear_screen(std::int16_t /*area*/) {
  screen_.pixels.clear();
  screen_.text.clear();
}

void Display::fill_rect(std::int16_t /*control*/, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                        std::int16_t y2) {
  const int left = std::max<int>(std::min(x1, x2), 0);
  const int right = std::min<int>(std::max(x1, x2), kScreenWidth - 1);
  const int top = std::max<int>(std::min(y1, y2), 0);
  const int bottom = std::min<int>(std::max(y1, y2), kScreenHeight - 1);
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) std::fill(row(y) + left, row(y) + right + 1, color_);
}

void Display::set_palette_entry(std::int16_t index, std::uint32_t colour) {
  set_palette_colour(index, {static_cast<std::uint8_t>(colour & 0x0F),
                             static_cast<std::uint8_t>((colour >> 8) & 0x0F),
                             static_cast<std::uint8_t>((colour >> 16) & 0x0F)});
}

std::int16_t Display::key_waiting() {
  throw_if_break_requested();
  const bool waiting = front_end_.key_waiting(screen_);
  throw_if_break_requested();
  return waiting ? 1 : 0;
}

std::int16_t Display::read_key() {
  throw_if_break_requested();
  const auto key = front_end_.read_key(screen_);
  throw_if_break_requested();
  return key ? *key : -1;
}

bool Display::wait_for_key() { return read_key() >= 0; }

std::optional<KeyAction> Display::wait_for_action() {
  throw_if_break_requested();
  const auto key = front_end_.read_key_press(screen_);
  throw_if_break_requested();
  if (!key) return std::nullopt;
  return key->action;
}

std::optional<KeyAction> Display::wait_for_last_action() {
  throw_if_break_requested();
  const auto key = front_end_.read_last_key(screen_);
  throw_if_break_requested();
  if (!key) return std::nullopt;
  return key->action;
}

void Display::check_break() { throw_if_break_requested(); }

}  // namespace zelv::screen

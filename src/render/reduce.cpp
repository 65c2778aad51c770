/*
 * Reduces one pixel to a 3-bit colour or a grey index and plots it. The 5-bit channels are first
 * expanded to 6-bit levels, then the method from the settings picks the index. Only the
 * carried-error method changes the carry state, so its result depends on the order of calls.
 */
#include "render/reduce.hpp"

#include "render/grey_rule.hpp"

namespace zelv::render {
namespace {

// One channel of the carried error: the bit, and what is left over goes on to the next call.
int carry_bit(int level, std::int16_t& accumulator) {
  // With levels up to 63 and an accumulator of 0 to 62, the sum stays below 126 and the bit is 0
  // or 1. Level 40 on 30 gives 70: bit 1, 7 left.
  const int sum = level + accumulator;
  const int bit = sum / 63;
  accumulator = static_cast<std::int16_t>(sum - 63 * bit);
  return bit;
}

}  // namespace

void reduce_and_plot(std::int16_t red, std::int16_t green, std::int16_t blue, std::int16_t x,
                     std::int16_t y, const ViewSettings& settings, CarryState& carry,
                     screen::Display& display) {
  const bool curve = curve_applies(settings);
  const int r = curve ? LevelCurve[red] : linear_level(red);
  const int g = curve ? LevelCurve[green] : linear_level(green);
  const int b = curve ? LevelCurve[blue] : linear_level(blue);

  int index = 0;
  switch (method_of(settings)) {
    case Method::plain_grey: {
      index = plain_grey(grey_sum(r, g, b));
      break;
    }
    case Method::dithered_grey: {
      index = dithered_grey(grey_sum(r, g, b), dither_threshold(x, y));
      break;
    }
    case Method::carried_error: {
      const int rb = carry_bit(r, carry.carry_red);
      const int gb = carry_bit(g, carry.carry_green);
      const int bb = carry_bit(b, carry.carry_blue);
      index = 4 * gb + 2 * rb + bb;
      break;
    }
    case Method::ordered_dither: {
      const int t = dither_threshold(x, y);
      // Thresholds run from -31 to 31, so level 0 never passes and level 63 always does.
      index = 4 * (g + t >= 32) + 2 * (r + t >= 32) + (b + t >= 32);
      break;
    }
  }
  display.set_color(static_cast<std::int16_t>(index));
  display.plot_pixel(x, y);
}

}  // namespace zelv::render

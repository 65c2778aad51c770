/*
 * Checks how 5-bit red, green and blue levels become one colour index, by ordered dither, carried
 * error or greys. The first tests pin the thresholds and the curve from 5-bit to 6-bit levels. The
 * rest plot one pixel per call through a fixture and read the index back from the display.
 * Settings and carry persist between calls within a test, so their order matters where error is
 * carried.
 */
#include "render/reduce.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "screen/display.hpp"
#include "support/scripted_front_end.hpp"

namespace zelv::render {
namespace {

// GoogleTest builds a new fixture for each test, so no settings or carry pass from one test to
// another.
class Reduce : public ::testing::Test {
 protected:
  // The index plotted for 5-bit levels (r, g, b) at (x, y); also checks that it went there.
  int index_at(int r, int g, int b, int x, int y) {
    // The colour methods' indices end at 7, so a call that left the colour unset would show there
    // as 9.
    display_->set_color(9);
    reduce_and_plot(static_cast<std::int16_t>(r), static_cast<std::int16_t>(g),
                    static_cast<std::int16_t>(b), static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), settings_, carry_, *display_);
    const int index = display_->color();
    if (screen::Display::inside(x, y)) {
      EXPECT_EQ(display_->screen().pixels[static_cast<std::size_t>(y) * 640 + x], index);
    }
    return index;
  }
  // Cells of the 8x8 matrix in which a channel at 5-bit level v is on (ordered dither, red).
  int cells_on(int v) {
    int on = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) on += index_at(v, 0, 0, x, y) == 2;
    }
    return on;
  }

  // Declared before display_, whose initialiser takes it: members are constructed in this order.
  testing::ScriptedFrontEnd keys_;
  std::unique_ptr<screen::Display> display_ = std::make_unique<screen::Display>(keys_);
  ViewSettings settings_;
  CarryState carry_;
};

TEST(DitherMatrix, ThresholdsAtPositions) {
  struct Case {
    int x, y, threshold;
  };
  // Positions wrap every 8 both ways: (639, 399) is cell (7, 7) and (13, 21) is cell (5, 5).
  const Case cases[] = {{0, 0, -31}, {4, 4, -31}, {9, 2, 8},    {1, 0, 0},   {7, 0, 15},
                        {6, 1, 31},  {0, 7, 26},  {7, 7, -11},  {8, 8, -31}, {639, 399, -11},
                        {64, 3, 24}, {2, 6, -26}, {13, 21, -15}};
  for (const Case& c : cases) {
    EXPECT_EQ(dither_threshold(c.x, c.y), c.threshold) << "(" << c.x << ", " << c.y << ")";
  }
}

// Each entry but the first is 16a + 4b + c - 32 of three 2x2 patterns at three scales.
TEST(DitherMatrix, BuiltFromTheTwoByTwoPatterns) {
  const int a[2][2] = {{0, 2}, {3, 1}};
  const int bc[2][2] = {{0, 3}, {2, 1}};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The formula would give -32 here, but the table holds -31, so that level 63 reaches 32 in
      // this cell too.
      if (x == 0 && y == 0) continue;
      const int expected =
          16 * a[y % 2][x % 2] + 4 * bc[y / 2 % 2][x / 2 % 2] + bc[y / 4 % 2][x / 4 % 2] - 32;
      EXPECT_EQ(DitherMatrix[x + 8 * y], expected) << "(" << x << ", " << y << ")";
    }
  }
}

TEST(DitherMatrix, LevelPassesInAsManyCells) {
  for (int level = 0; level <= 63; ++level) {
    int cells = 0;
    // Thresholds run from -31 to 31 with -31 twice: level 1 passes only at 31, and 63 gains both
    // -31 cells at once, going from 62 to 64.
    for (const std::int16_t t : DitherMatrix) cells += level + t >= 32;
    EXPECT_EQ(cells, level < 63 ? level : 64) << level;
  }
}

TEST(LevelCurve, DarkerThanLinearInBetween) {
  for (int v = 0; v < 32; ++v) {
    if (v < 16) {
      EXPECT_EQ(LevelCurve[v], v);
    }
    if (v == 0 || v >= 30) {
      EXPECT_EQ(LevelCurve[v], linear_level(v)) << v;
    } else {
      EXPECT_LT(LevelCurve[v], 2 * v) << v;
    }
  }
  EXPECT_EQ(linear_level(30), 60);
  EXPECT_EQ(linear_level(31), 63);
}

TEST_F(Reduce, BlackIsZeroInEveryMethodAndLeavesTheCarry) {
  const CarryState start{10, 20, 30};
  for (const auto& [mono, carry] :
       {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 0}}) {
    settings_.mono_mode = static_cast<MonoMode>(mono);
    settings_.error_carry = carry != 0;
    carry_ = start;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) EXPECT_EQ(index_at(0, 0, 0, x, y), 0);
    }
    EXPECT_EQ(carry_, start);
  }
}

TEST_F(Reduce, WhiteInEveryMethod) {
  const CarryState start{10, 20, 30};
  carry_ = start;
  int greys[16] = {};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Back to ordered dither for each cell; otherwise the last cell's grey mode would stay on.
      settings_ = {};
      EXPECT_EQ(index_at(31, 31, 31, x, y), 7);
      settings_.error_carry = true;
      EXPECT_EQ(index_at(31, 31, 31, x, y), 7);
      settings_.mono_mode = MonoMode::plain_grey;
      EXPECT_EQ(index_at(31, 31, 31, x, y), 15);
      settings_.mono_mode = MonoMode::dithered_grey;
      ++greys[index_at(31, 31, 31, x, y)];
    }
  }
  EXPECT_EQ(carry_, start);
  // White has L = 630, and (630 + threshold) / 40 reaches 15 from threshold -30 up; the two cells
  // at -31 give 599 / 40 = 14.
  EXPECT_EQ(greys[15], 62);
  EXPECT_EQ(greys[14], 2);
  settings_.mono_mode = MonoMode::dithered_grey;
  EXPECT_EQ(index_at(31, 31, 31, 0, 0), 14);
  EXPECT_EQ(index_at(31, 31, 31, 4, 4), 14);
}

TEST_F(Reduce, OrderedDitherAtNineTwo) {
  // Threshold 8: a 6-bit 24 is on, 23 off.
  settings_.use_level_curve = false;
  EXPECT_EQ(index_at(12, 0, 0, 9, 2), 2);
  EXPECT_EQ(index_at(0, 12, 0, 9, 2), 4);
  EXPECT_EQ(index_at(0, 0, 12, 9, 2), 1);
  EXPECT_EQ(index_at(12, 12, 12, 9, 2), 7);
  settings_.use_level_curve = true;  // 18 becomes 23
  // 23 + 8 = 31 falls one short of 32; the linear level 36 would have passed.
  EXPECT_EQ(index_at(18, 18, 18, 9, 2), 0);
  EXPECT_EQ(index_at(19, 0, 0, 9, 2), 2);  // 26
}

TEST_F(Reduce, LevelCurveChangesTheCoverage) {
  // The count equals the 6-bit level: the curve keeps 15 and takes 24 to 42, against 30 and 48
  // without it.
  EXPECT_EQ(cells_on(15), 15);
  EXPECT_EQ(cells_on(24), 42);
  settings_.use_level_curve = false;
  EXPECT_EQ(cells_on(15), 30);
  EXPECT_EQ(cells_on(24), 48);
}

TEST_F(Reduce, CarriedErrorSequence) {
  settings_.error_carry = true;
  settings_.use_level_curve = false;
  const int indices[] = {4, 6, 4, 6};
  // Red adds 40 each call and gives up 63 when it lights: 40 off, 80 on leaving 17, 57 off, 97 on
  // leaving 34.
  const int reds[] = {40, 17, 57, 34};
  for (int i = 0; i < 4; ++i) {
    // The position plays no part; off the screen is reduced all the same.
    const int x = i == 2 ? 5 : 300, y = i == 3 ? 420 : 7;
    EXPECT_EQ(index_at(20, 31, 0, x, y), indices[i]) << "call " << i;
    EXPECT_EQ(carry_, (CarryState{static_cast<std::int16_t>(reds[i]), 0, 0})) << "call " << i;
  }
}

TEST_F(Reduce, CarriedErrorWithTheCurve) {
  settings_.error_carry = true;
  carry_ = {62, 0, 45};
  // Curve: 16 -> 17, 31 -> 63, 24 -> 42.
  EXPECT_EQ(index_at(16, 31, 24, 0, 0), 4 + 2 + 1);
  // Red 62 + 17 = 79 and blue 45 + 42 = 87 both light, each less 63. Next, red 16 + 17 = 33 stays
  // off and is kept whole.
  EXPECT_EQ(carry_, (CarryState{16, 0, 24}));
  EXPECT_EQ(index_at(16, 31, 24, 0, 0), 4 + 1);
  EXPECT_EQ(carry_, (CarryState{33, 0, 3}));
}

TEST_F(Reduce, Greys) {
  struct Case {
    std::int16_t mono, curve;
    int level, x, y, index;
  };
  // L is 3 red + 6 green + blue in linear 6-bit levels, so 16 in each gives 10 * 32 = 320. Plain
  // grey divides by 28; dithered grey adds the threshold and divides by 40. With the curve L would
  // be 170, index 6 instead of 11.
  const Case cases[] = {
      {1, 0, 16, 0, 0, 11},                      // L = 320
      {1, 1, 16, 0, 0, 11},                      // the curve does not apply
      {1, 0, 31, 0, 0, 15},                      // L = 630
      {1, 0, 14, 0, 0, 10},                      // L = 280, exactly 10 steps of 28
      {2, 0, 16, 0, 0, 7},                       // 289 / 40
      {2, 0, 16, 6, 1, 8},                       // 351 / 40
      {2, 1, 16, 0, 0, 7},  {2, 0, 1, 0, 0, 0},  // L = 20, 20 - 31 below zero
      {2, 0, 1, 6, 1, 1},                        // 20 + 31 = 51
  };
  for (const Case& c : cases) {
    settings_.mono_mode = static_cast<MonoMode>(c.mono);
    settings_.use_level_curve = c.curve;
    EXPECT_EQ(index_at(c.level, c.level, c.level, c.x, c.y), c.index)
        << "mono " << c.mono << " curve " << c.curve << " level " << c.level;
  }
}

TEST_F(Reduce, GreyWinsOverCarriedError) {
  settings_.error_carry = true;
  carry_ = {3, 4, 5};
  settings_.mono_mode = MonoMode::plain_grey;
  EXPECT_EQ(index_at(20, 31, 0, 0, 0), 15);  // L = 120 + 378
  EXPECT_EQ(index_at(16, 16, 16, 0, 0), 11);
  settings_.mono_mode = MonoMode::dithered_grey;
  EXPECT_EQ(index_at(16, 16, 16, 6, 1), 8);
  // Still the values set above: a grey mode does not update the carry even with error_carry on.
  EXPECT_EQ(carry_, (CarryState{3, 4, 5}));
}

}  // namespace
}  // namespace zelv::render

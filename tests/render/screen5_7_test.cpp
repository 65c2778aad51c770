#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "render/render.hpp"
#include "screen/display.hpp"
#include "support/render_rig.hpp"
#include "support/scripted_front_end.hpp"
#include "support/viewer_screen.hpp"

namespace zelv::render {
namespace {

using screen::kScreenHeight;
using screen::kScreenWidth;

using testing::corrections;
using testing::zero_buffer;

struct Rig : testing::RenderRig {
  using RenderRig::RenderRig;
  // Pixels not index 0 from row `first` down.
  int lit_from_row(int first) const {
    const auto& p = display.screen().pixels;
    return static_cast<int>(std::count_if(p.begin() + first * kScreenWidth, p.end(),
                                          [](std::uint8_t v) { return v != 0; }));
  }
  void render(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings) {
    if (kind == ScreenKind::screen5) {
      render_screen5(buffer, settings, {}, carry, display);
    } else {
      render_screen7(buffer, settings, {}, carry, display);
    }
  }
};

int bytes_per_line(ScreenKind kind) { return kind == ScreenKind::screen5 ? 128 : 256; }

// Line n filled with index (n % 15) + 1 in both nibbles, so neighbouring lines differ and none
// is index 0.
int line_colour(int n) { return n % 15 + 1; }
std::unique_ptr<ImageBuffer> numbered_lines(ScreenKind kind) {
  auto buffer = zero_buffer();
  const int per_line = bytes_per_line(kind);
  for (int n = 0; n < 212; ++n) {
    std::fill_n(buffer->begin() + 7 + n * per_line, per_line, line_colour(n) * 0x11);
  }
  return buffer;
}

// --- columns of one line ---

struct ColumnRun {
  int first, last, index;
};
struct ColumnCase {
  const char* name;
  ScreenKind kind;
  bool fix_x;
  std::uint8_t first_byte;  // the rest of the line is 0x34, its last byte 0x56 or 0xBC
  std::vector<ColumnRun> runs;
};

class Columns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(Columns, FirstAndLastPixelsOfALine) {
  const ColumnCase& c = GetParam();
  auto buffer = zero_buffer();
  const int per_line = bytes_per_line(c.kind);
  std::fill_n(buffer->begin() + 7, per_line, 0x34);
  (*buffer)[7] = c.first_byte;
  (*buffer)[7 + per_line - 1] = c.kind == ScreenKind::screen5 ? 0x56 : 0xBC;
  for (bool fix_y : {true, false}) {
    Rig rig;
    rig.render(c.kind, *buffer, corrections(c.fix_x, fix_y));
    for (const ColumnRun& run : c.runs) {
      for (int x = run.first; x <= run.last; ++x) {
        EXPECT_EQ(rig.at(x, 0), run.index) << "column " << x << " fix_y " << fix_y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screen57, Columns,
    ::testing::Values(
        ColumnCase{"s5_fix_0x12",
                   ScreenKind::screen5,
                   true,
                   0x12,
                   {{0, 1, 1},
                    {2, 4, 2},
                    {5, 6, 3},
                    {7, 9, 4},
                    {630, 631, 3},
                    {632, 634, 4},
                    {635, 636, 5},
                    {637, 639, 6}}},
        ColumnCase{"s5_nofix_0x12",
                   ScreenKind::screen5,
                   false,
                   0x12,
                   {{0, 31, 0},
                    {32, 33, 1},
                    {34, 35, 2},
                    {36, 37, 3},
                    {38, 39, 4},
                    {536, 537, 3},
                    {538, 539, 4},
                    {540, 541, 5},
                    {542, 545, 6},
                    {546, 639, 0}}},
        ColumnCase{
            "s5_fix_0xF0", ScreenKind::screen5, true, 0xF0, {{0, 1, 15}, {2, 4, 0}, {5, 6, 3}}},
        ColumnCase{"s5_nofix_0x8F",
                   ScreenKind::screen5,
                   false,
                   0x8F,
                   {{32, 33, 8}, {34, 35, 15}, {36, 37, 3}}},
        ColumnCase{"s7_fix_0x12",
                   ScreenKind::screen7,
                   true,
                   0x12,
                   {{0, 0, 1},
                    {1, 2, 2},
                    {3, 3, 3},
                    {4, 4, 4},
                    {5, 5, 3},
                    {6, 7, 4},
                    {8, 8, 3},
                    {9, 9, 4},
                    {635, 635, 3},
                    {636, 637, 4},
                    {638, 638, 11},
                    {639, 639, 12}}},
        ColumnCase{"s7_nofix_0x12",
                   ScreenKind::screen7,
                   false,
                   0x12,
                   {{0, 63, 0},
                    {64, 64, 1},
                    {65, 65, 2},
                    {66, 66, 3},
                    {67, 67, 4},
                    {572, 572, 3},
                    {573, 573, 4},
                    {574, 574, 11},
                    {575, 577, 12},
                    {578, 639, 0}}},
        ColumnCase{
            "s7_fix_0xF0", ScreenKind::screen7, true, 0xF0, {{0, 0, 15}, {1, 2, 0}, {3, 3, 3}}},
        ColumnCase{"s7_nofix_0x8F",
                   ScreenKind::screen7,
                   false,
                   0x8F,
                   {{63, 63, 0}, {64, 64, 8}, {65, 65, 15}, {66, 66, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- rows of the lines ---

struct RowCase {
  const char* name;
  ScreenKind kind;
  bool fix_y;
  std::vector<std::pair<int, int>> rows;  // {row, source line shown there, or -1 for index 0}
};

class Rows : public ::testing::TestWithParam<RowCase> {};

TEST_P(Rows, LineShownOnEachRow) {
  const RowCase& c = GetParam();
  const auto buffer = numbered_lines(c.kind);
  for (bool fix_x : {true, false}) {
    Rig rig;
    rig.render(c.kind, *buffer, corrections(fix_x, c.fix_y));
    for (const auto& [row, line] : c.rows) {
      EXPECT_EQ(rig.at(300, row), line < 0 ? 0 : line_colour(line))
          << "row " << row << " fix_x " << fix_x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screen57, Rows,
    ::testing::Values(
        RowCase{"s5_fix",
                ScreenKind::screen5,
                true,
                {{0, 0},
                 {1, 1},
                 {2, 1},
                 {3, 2},
                 {5, 3},
                 {7, 4},
                 {9, 5},
                 {11, 6},
                 {13, 7},
                 {14, 7},
                 {15, 8},
                 {16, 9},
                 {17, 9},
                 {18, 10},
                 {372, 198},
                 {373, 199},
                 {374, 199},
                 {375, -1},
                 {399, -1}}},
        RowCase{
            "s5_nofix",
            ScreenKind::screen5,
            false,
            {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {16, 8}, {17, 8}, {397, 198}, {398, 199}, {399, 199}}},
        RowCase{"s7_fix",
                ScreenKind::screen7,
                true,
                {{0, 0},
                 {1, 1},
                 {2, 1},
                 {15, 8},
                 {16, 9},
                 {394, 210},
                 {395, 211},
                 {396, 211},
                 {397, -1},
                 {399, -1}}},
        RowCase{"s7_nofix",
                ScreenKind::screen7,
                false,
                {{0, 0}, {1, 0}, {2, 1}, {398, 199}, {399, 199}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the key poll ---

TEST(KeyPoll, EveryLinePolledOnceEvenOffTheScreen) {
  const auto buffer = numbered_lines(ScreenKind::screen7);
  Rig five, seven;
  five.render(ScreenKind::screen5, *buffer, corrections(true, true));
  seven.render(ScreenKind::screen7, *buffer, corrections(false, false));
  EXPECT_EQ(five.keys.polls(), 200);
  EXPECT_EQ(seven.keys.polls(), 212);  // lines 200 to 211 fall below row 399
}

struct SpaceCase {
  const char* name;
  ScreenKind kind;
  bool fix_y;
  int line;             // the space arrives at the poll after this line
  int last_drawn_row;   // the lower row of that line, drawn whole
  int first_blank_row;  // from here down nothing is drawn
};

class SpaceAfterLine : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(SpaceAfterLine, LinesUpToItDrawnNothingBelow) {
  const SpaceCase& c = GetParam();
  const auto buffer = numbered_lines(c.kind);
  Rig rig({{c.line + 1, ' '}});
  rig.render(c.kind, *buffer, corrections(true, c.fix_y));
  EXPECT_EQ(rig.keys.polls(), c.line + 1);
  EXPECT_EQ(rig.at(0, c.last_drawn_row), line_colour(c.line));
  EXPECT_EQ(rig.at(639, c.last_drawn_row), line_colour(c.line));
  EXPECT_EQ(rig.lit_from_row(c.first_blank_row), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Screen57, SpaceAfterLine,
    ::testing::Values(
        // Line 0 keeps both its rows when line 1 never comes to draw over the lower one.
        SpaceCase{"s5_line0", ScreenKind::screen5, true, 0, 1, 2},
        SpaceCase{"s5_line8", ScreenKind::screen5, true, 8, 16, 17},
        SpaceCase{"s7_line100_nofix", ScreenKind::screen7, false, 100, 201, 202},
        SpaceCase{"s7_line199_nofix", ScreenKind::screen7, false, 199, 399, 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyPoll, OtherKeysUsedUpOnePerLine) {
  const auto buffer = numbered_lines(ScreenKind::screen5);
  Rig rig({{3, 'a'}, {3, 'b'}, {3, '\r'}});
  rig.render(ScreenKind::screen5, *buffer, corrections(true, true));
  EXPECT_EQ(rig.keys.reads(), 3);
  EXPECT_EQ(rig.keys.polls(), 200);
  EXPECT_EQ(rig.at(639, 374), line_colour(199));  // the picture is complete
}

TEST(KeyPoll, SpaceBehindOtherKeysWaitsItsTurn) {
  const auto buffer = numbered_lines(ScreenKind::screen7);
  // Typed during line 2 (poll 3): 'a' at poll 3, 'b' at 4, the space at 5, after line 4.
  Rig rig({{3, 'a'}, {3, 'b'}, {3, ' '}});
  rig.render(ScreenKind::screen7, *buffer, corrections(true, true));
  EXPECT_EQ(rig.keys.polls(), 5);
  EXPECT_EQ(rig.at(10, 8), line_colour(4));  // line 4 on rows 7 and 8
  EXPECT_EQ(rig.lit_from_row(9), 0);
}

// --- against the rectangles themselves ---

// The drawing as a sequence of rectangles, each over the last, straight through the display.
void rectangles_screen5(const ImageBuffer& buffer, const ViewSettings& s, screen::Display& d) {
  std::size_t offset = 7;
  int y = 0;
  for (int n = 0; n < 200; ++n) {
    int x = s.fix_x_ratio ? 0 : 32;
    for (int k = 0; k < 128; ++k) {
      const std::uint8_t b = buffer[offset++];
      d.set_color(b >> 4);
      d.fill_rect(3, x, y, x + 1, y + 1);
      d.set_color(b & 0x0F);
      d.fill_rect(3, x + 2, y, x + 5, y + 1);
      x += s.fix_x_ratio ? 5 : 4;
    }
    y += 2;
    if (s.fix_y_ratio && n % 8 == 0) --y;
    if (d.key_waiting() && d.read_key() == ' ') return;
  }
}

void rectangles_screen7(const ImageBuffer& buffer, const ViewSettings& s, screen::Display& d) {
  std::size_t offset = 7;
  int y = 0;
  for (int n = 0; n < 212; ++n) {
    int x = s.fix_x_ratio ? 0 : 64;
    for (int k = 0; k < 256; ++k) {
      const std::uint8_t b = buffer[offset++];
      d.set_color(b >> 4);
      d.fill_rect(3, x, y, x + 2, y + 1);
      d.set_color(b & 0x0F);
      d.fill_rect(3, x + 1, y, x + 3, y + 1);
      x += (s.fix_x_ratio && k % 2 == 0) ? 3 : 2;
    }
    y += 2;
    if (s.fix_y_ratio && n % 8 == 0) --y;
    if (d.key_waiting() && d.read_key() == ' ') return;
  }
}

TEST(Rectangles, SameScreenAsDrawingEveryRectangle) {
  auto buffer = zero_buffer();
  std::mt19937 rng(57);
  for (auto& b : *buffer) b = static_cast<std::uint8_t>(rng());
  for (ScreenKind kind : {ScreenKind::screen5, ScreenKind::screen7}) {
    for (int mode = 0; mode < 4; ++mode) {
      const ViewSettings settings = corrections(mode & 1, mode & 2);
      // The screen starts as noise: what a line leaves uncovered must stay exactly as it was.
      Rig fast({{150, ' '}}), slow({{150, ' '}});
      for (std::size_t i = 0; i < screen::kPixelCount; ++i) {
        fast.display.screen().pixels[i] = slow.display.screen().pixels[i] = (i * 7 + i / 641) % 16;
      }
      fast.render(kind, *buffer, settings);
      if (kind == ScreenKind::screen5) {
        rectangles_screen5(*buffer, settings, slow.display);
      } else {
        rectangles_screen7(*buffer, settings, slow.display);
      }
      EXPECT_TRUE(fast.display.screen().pixels == slow.display.screen().pixels)
          << "kind " << static_cast<int>(kind) << " mode " << mode;
      EXPECT_EQ(fast.display.color(), slow.display.color());
      EXPECT_EQ(fast.keys.polls(), slow.keys.polls());
    }
  }
}

// --- the generated samples, pixel by pixel (these screens are pinned in the golden table) ---

struct SamplePixel {
  const char* sample;
  const char* switches;
  int x, y, index;
};

TEST(Samples, HandCheckedPixels) {
  const SamplePixel pixels[] = {
      // BARS.SC5: bar k / 8 in both nibbles of byte k above line 150.
      {"BARS.SC5", "-", 39, 0, 0},
      {"BARS.SC5", "-", 40, 0, 1},
      {"BARS.SC5", "-", 44, 0, 1},
      {"BARS.SC5", "-", 639, 0, 15},
      // Line 150 (rows 281-282): byte 15 is 0x81, byte 16 0x99.
      {"BARS.SC5", "-", 76, 282, 8},
      {"BARS.SC5", "-", 77, 282, 1},
      {"BARS.SC5", "-", 79, 281, 1},
      {"BARS.SC5", "-", 80, 281, 9},
      {"BARS.SC5", "-", 0, 375, 0},
      {"BARS.SC5", "p", 63, 0, 0},
      {"BARS.SC5", "p", 64, 1, 1},
      {"BARS.SC5", "p", 93, 300, 8},
      {"BARS.SC5", "p", 94, 301, 1},
      {"BARS.SC5", "p", 96, 301, 9},
      {"BARS.SC5", "p", 31, 300, 0},
      {"BARS.SC5", "p", 0, 399, 0},
      // CARD.SC7: line 1 is 1 at pixel 0, 9 at pixel 1, 8 at pixel 40; the centre is 6.
      {"CARD.SC7", "-", 0, 1, 1},
      {"CARD.SC7", "-", 1, 2, 9},
      {"CARD.SC7", "-", 50, 1, 8},
      {"CARD.SC7", "-", 320, 199, 6},
      {"CARD.SC7", "-", 320, 397, 0},
      {"CARD.SC7", "p", 64, 2, 1},
      {"CARD.SC7", "p", 65, 3, 9},
      {"CARD.SC7", "p", 104, 2, 8},
      {"CARD.SC7", "p", 320, 212, 6},
      {"CARD.SC7", "p", 63, 2, 0},
  };
  for (const SamplePixel& p : pixels) {
    const auto shown = testing::ShownSample::show(p.sample, p.switches);
    ASSERT_TRUE(shown) << p.sample << " /" << p.switches;
    EXPECT_EQ(shown->screen().pixels[p.y * kScreenWidth + p.x], p.index)
        << p.sample << " /" << p.switches << " at " << p.x << "," << p.y;
  }
}

TEST(Samples, PaletteFromTheDumpOrPowerOn) {
  using screen::Rgb4;
  struct Entry {
    const char* sample;
    int index;
    Rgb4 colour;
  };
  const Entry entries[] = {
      {"BARS.SC5", 0, {1, 1, 1}},     {"BARS.SC5", 1, {15, 15, 15}}, {"BARS.SC5", 8, {3, 3, 3}},
      {"BARS.SC5", 14, {15, 9, 1}},   {"CARD.SC7", 6, {1, 15, 15}},  {"CARD.SC7", 9, {11, 11, 11}},
      {"SHORT.SC5", 2, {3, 13, 3}},  // its dump ends before the table
      {"SHORT.SC5", 13, {13, 5, 11}},
  };
  for (const Entry& e : entries) {
    const auto shown = testing::ShownSample::show(e.sample, "-");
    ASSERT_TRUE(shown) << e.sample;
    EXPECT_EQ(shown->screen().palette[e.index], e.colour) << e.sample << " entry " << e.index;
  }
}

}  // namespace
}  // namespace zelv::render

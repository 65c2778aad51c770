// SCREEN 2/4, 6 and 10/11 on the PC-98 screen: hand-made dumps with their pixels worked out by
// hand, and the rule that SCREEN 2 and 6 are drawn as SCREEN 5 and 7 lines of the same indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/palette_pixels.hpp"
#include "render/reference_render.hpp"
#include "render/render.hpp"
#include "screen/display.hpp"
#include "support/render_rig.hpp"

namespace zelv::render {
namespace {

using screen::kScreenHeight;
using screen::kScreenWidth;

using testing::corrections;
using testing::zero_buffer;
using Rig = testing::RenderRig;

void put(ImageBuffer& buffer, int address, std::uint8_t value) { buffer[7 + address] = value; }

struct Run {
  int row, first, last, index;
};

void expect_runs(const Rig& rig, const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    for (int x = run.first; x <= run.last; ++x) {
      EXPECT_EQ(rig.at(x, run.row), run.index) << "row " << run.row << " column " << x;
    }
  }
}

// The same name 1 at the left of each third reads a different pattern and colour row in each
// bank; name 0xFF at the right of the last third reads the highest addresses of both tables.
std::unique_ptr<ImageBuffer> three_banks() {
  auto buffer = zero_buffer();
  auto& b = *buffer;
  put(b, 0x1800 + 0 * 32, 1);   // line 0, column 0
  put(b, 0x1800 + 8 * 32, 1);   // line 64
  put(b, 0x1800 + 16 * 32, 1);  // line 128
  put(b, 0x1800 + 16 * 32 + 31, 0xFF);
  put(b, 0x0008, 0xA5), put(b, 0x2008, 0x2C);  // bank 0: 10100101, fg 2 bg 12
  put(b, 0x0808, 0xF0), put(b, 0x2808, 0x34);  // bank 1: 11110000, fg 3 bg 4
  put(b, 0x1008, 0x81), put(b, 0x3008, 0x56);  // bank 2: 10000001, fg 5 bg 6
  put(b, 0x17F8, 0x80), put(b, 0x37F8, 0xE7);  // bank 2, name 0xFF: fg 14 bg 7
  return buffer;
}

TEST(Screen2, PatternsAndColoursOfEachThird) {
  auto buffer = three_banks();
  Rig rig;
  render_screen2(*buffer, corrections(false, false), {}, rig.carry, rig.display);
  // Uncorrected: 2 columns a pixel from column 32, the last pixel 4 wide; line n on row 2n.
  expect_runs(rig,
              {{0, 0, 31, 0},       {0, 32, 33, 2},     {0, 34, 35, 12},    {0, 36, 37, 2},
               {0, 38, 41, 12},     {0, 42, 43, 2},     {0, 44, 45, 12},    {0, 46, 47, 2},
               {0, 48, 49, 0},      {1, 32, 33, 2},     {2, 32, 49, 0},     {128, 32, 39, 3},
               {129, 40, 47, 4},    {256, 32, 33, 5},   {256, 34, 45, 6},   {257, 46, 47, 5},
               {256, 528, 529, 14}, {256, 530, 545, 7}, {256, 546, 639, 0}, {258, 528, 545, 0}});
}

TEST(Screen2, CorrectedColumnsAndRowsAsScreen5) {
  auto buffer = three_banks();
  Rig rig;
  render_screen2(*buffer, corrections(true, true), {}, rig.carry, rig.display);
  // Corrected: each pair of pixels takes 5 columns (2 + 3); line 0 gives up its lower row, and
  // 8 lines take 15 rows, so line 64 starts on row 120 and line 128 on row 240.
  expect_runs(rig, {{0, 0, 1, 2},
                    {0, 2, 4, 12},
                    {0, 5, 6, 2},
                    {0, 7, 9, 12},
                    {0, 10, 11, 12},
                    {0, 12, 14, 2},
                    {0, 15, 16, 12},
                    {0, 17, 19, 2},
                    {1, 0, 19, 0},
                    {120, 0, 9, 3},
                    {120, 10, 19, 4},
                    {121, 0, 19, 0},
                    {240, 0, 1, 5},
                    {240, 2, 16, 6},
                    {240, 17, 19, 5},
                    {240, 620, 621, 14},
                    {240, 622, 639, 7}});
}

// Every line as a SCREEN 5 line of the indices the pattern rules give, in every correction; the
// rows below line 191 stay as they were.
TEST(Screen2, DrawsAsScreen5LinesOfTheSameIndices) {
  auto pattern = zero_buffer();
  std::uint32_t state = 99;
  for (int a = 0; a < 0x3800; ++a) {
    state = state * 1103515245u + 12345u;
    put(*pattern, a, static_cast<std::uint8_t>(state >> 16));
  }
  auto as5 = zero_buffer();
  const std::uint8_t* vram = pattern->data() + 7;
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int bank = y / 64 * 0x800;
      const int name = vram[0x1800 + y / 8 * 32 + x / 8];
      const int pat = vram[bank + name * 8 + y % 8];
      const int colour = vram[0x2000 + bank + name * 8 + y % 8];
      const int index = (pat >> (7 - x % 8)) & 1 ? colour >> 4 : colour & 15;
      auto& byte = (*as5)[7 + y * 128 + x / 2];
      byte = static_cast<std::uint8_t>(x % 2 ? byte | index : index << 4);
    }
  }
  for (bool fix_x : {false, true}) {
    for (bool fix_y : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "fix_x " << fix_x << " fix_y " << fix_y);
      Rig two, five;
      render_screen2(*pattern, corrections(fix_x, fix_y), {}, two.carry, two.display);
      render_screen5(*as5, corrections(fix_x, fix_y), {}, five.carry, five.display);
      EXPECT_EQ(two.keys.polls(), 192);
      const int end_row = fix_y ? 360 : 384;
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          const int expected = y < end_row ? five.at(x, y) : 0;
          if (two.at(x, y) != expected) {
            ADD_FAILURE() << "first difference at (" << x << ", " << y << ")";
            y = kScreenHeight;
            break;
          }
        }
      }
    }
  }
}

TEST(Screen6, TwoBitPixelsFromTheHighBitsDown) {
  auto buffer = zero_buffer();
  put(*buffer, 0, 0x1B);    // 0 1 2 3
  put(*buffer, 1, 0xE4);    // 3 2 1 0
  put(*buffer, 127, 0x9D);  // 2 1 3 1
  put(*buffer, 128, 0x40);  // line 1: 1 0 0 0
  {
    Rig rig;
    render_screen6(*buffer, corrections(false, false), {}, rig.carry, rig.display);
    // Uncorrected: a column a pixel from column 64, the last pixel 3 wide.
    expect_runs(rig, {{0, 64, 64, 0},
                      {0, 65, 65, 1},
                      {0, 66, 66, 2},
                      {0, 67, 68, 3},
                      {0, 69, 69, 2},
                      {0, 70, 70, 1},
                      {0, 572, 572, 2},
                      {0, 573, 573, 1},
                      {0, 574, 574, 3},
                      {0, 575, 577, 1},
                      {0, 578, 639, 0},
                      {2, 64, 64, 1},
                      {2, 65, 67, 0}});
    EXPECT_EQ(rig.keys.polls(), 212);
  }
  Rig rig;
  render_screen6(*buffer, corrections(true, true), {}, rig.carry, rig.display);
  // Corrected: every four pixels take 5 columns, 1, 2, 1 and 1 wide.
  expect_runs(rig, {{0, 0, 0, 0},
                    {0, 1, 2, 1},
                    {0, 3, 3, 2},
                    {0, 4, 5, 3},
                    {0, 6, 7, 2},
                    {0, 8, 8, 1},
                    {0, 9, 9, 0},
                    {0, 635, 635, 2},
                    {0, 636, 637, 1},
                    {0, 638, 638, 3},
                    {0, 639, 639, 1},
                    {1, 0, 0, 1},
                    {2, 1, 2, 0}});
}

TEST(Screen6, DrawsAsScreen7LinesOfTheSameIndices) {
  auto six = zero_buffer(), seven = zero_buffer();
  std::uint32_t state = 7;
  for (int a = 0; a < 128 * 212; ++a) {
    state = state * 1103515245u + 12345u;
    const auto b = static_cast<std::uint8_t>(state >> 16);
    put(*six, a, b);
    put(*seven, 2 * a, static_cast<std::uint8_t>((b >> 6) << 4 | ((b >> 4) & 3)));
    put(*seven, 2 * a + 1, static_cast<std::uint8_t>(((b >> 2) & 3) << 4 | (b & 3)));
  }
  for (bool fix_x : {false, true}) {
    for (bool fix_y : {false, true}) {
      Rig a, b;
      render_screen6(*six, corrections(fix_x, fix_y), {}, a.carry, a.display);
      render_screen7(*seven, corrections(fix_x, fix_y), {}, b.carry, b.display);
      EXPECT_TRUE(a.display.screen().pixels == b.display.screen().pixels)
          << "fix_x " << fix_x << " fix_y " << fix_y;
    }
  }
}

// One group: a YJK pixel (Y 16), palette entries 15 and 0, another YJK pixel (Y 4); J = K = 0,
// the palette pixels' low bits counting towards them as any byte's do.
TEST(Screen10, PalettePixelsBesideYjkPixelsInOneGroup) {
  auto buffer = zero_buffer();
  for (int line = 0; line < 212; ++line) {
    for (int g = 0; g < 256; g += 4) {
      put(*buffer, 256 * line + g, 0x80);
      put(*buffer, 256 * line + g + 1, 0xF8);
      put(*buffer, 256 * line + g + 2, 0x08);
      put(*buffer, 256 * line + g + 3, 0x20);
    }
  }
  MsxPalette palette{};
  palette[15] = {7, 7, 7};  // entry 15 white
  palette[0] = {0, 0, 0};   // entry 0 black
  // 5-bit levels: Y 16 gives (16, 16, 20), white (31, 31, 31), Y 4 gives (4, 4, 5).
  const Levels expected[4] = {{16, 16, 20}, {31, 31, 31}, {0, 0, 0}, {4, 4, 5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(testing::reference_levels(ScreenKind::screen10, *buffer, 3, 8 + i, palette),
              expected[i])
        << i;
  }
  // Plain grey, by hand: (3R + 6G + B) / 28 of the 6-bit levels, at most 15.
  ViewSettings grey = corrections(false, false);
  grey.mono_mode = MonoMode::plain_grey;
  Rig rig;
  CarryState carry;
  ASSERT_TRUE(render_picture(ScreenKind::screen10, *buffer, grey, carry, rig.display, palette));
  expect_runs(rig, {{0, 64, 65, 11}, {0, 66, 67, 15}, {0, 68, 69, 0}, {0, 70, 71, 2}});
  // Every method and correction against the plain loop.
  for (int method = 0; method < 4; ++method) {
    ViewSettings s = corrections(method % 2 == 0, method < 2);
    s.mono_mode = method == 2   ? MonoMode::plain_grey
                  : method == 3 ? MonoMode::dithered_grey
                                : MonoMode::off;
    s.error_carry = method == 1;
    Rig fast, plain;
    CarryState fast_carry{5, 40, 62}, plain_carry{5, 40, 62};
    render_picture(ScreenKind::screen10, *buffer, s, fast_carry, fast.display, palette);
    testing::reference_render(ScreenKind::screen10, *buffer, s, plain_carry, plain.display,
                              palette);
    EXPECT_TRUE(fast.display.screen().pixels == plain.display.screen().pixels) << method;
    EXPECT_EQ(fast_carry, plain_carry) << method;
  }
}

// The processor's own overlay against the plain one and the rule: only bytes with bit 3 set take
// their entry's widened levels.
TEST(Screen10, EveryOverlayReplacesOnlyThePalettePixels) {
  MsxPalette levels{};
  for (std::size_t e = 0; e < levels.size(); ++e) {
    const auto level = [&](std::size_t c) {
      return static_cast<std::uint8_t>((3 * e + c) * 3 % 8);
    };
    levels[e] = {level(0), level(1), level(2)};
  }
  const PalettePixels palette(levels);
  std::uint8_t source[256], before[3][256], plain[3][256], best[3][256];
  std::uint32_t state = 5;
  for (int i = 0; i < 256; ++i) {
    state = state * 1103515245u + 12345u;
    source[i] = static_cast<std::uint8_t>(state >> 16);
    for (int c = 0; c < 3; ++c)
      before[c][i] = static_cast<std::uint8_t>((state >> (3 + 5 * c)) & 31);
  }
  std::copy(&before[0][0], &before[0][0] + 3 * 256, &plain[0][0]);
  std::copy(&before[0][0], &before[0][0] + 3 * 256, &best[0][0]);
  overlay_plain(source, palette, plain[0], plain[1], plain[2]);
  best_overlay()(source, palette, best[0], best[1], best[2]);
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      const MsxColour& entry = levels[source[i] >> 4];
      const int v = c == 0 ? entry.red : c == 1 ? entry.green : entry.blue;
      const int expected = (source[i] & 8) ? v * 4 + v / 2 : before[c][i];
      EXPECT_EQ(plain[c][i], expected) << "pixel " << i << " channel " << c;
      EXPECT_EQ(best[c][i], expected) << "pixel " << i << " channel " << c;
    }
  }
}

// The display skips clearing a plane nothing wrote to since: every renderer's writes must count,
// or the next entry would show this picture behind its own.
TEST(EveryKind, APictureDrawnIsGoneAfterTheScreenIsCleared) {
  auto page = zero_buffer();
  std::uint32_t state = 11;
  for (std::size_t i = 7; i < page->size(); ++i) {
    state = state * 1103515245u + 12345u;
    (*page)[i] = static_cast<std::uint8_t>(state >> 16);
  }
  const auto blank = [](const Rig& rig) {
    const auto& p = rig.display.screen().pixels;
    return std::all_of(p.begin(), p.end(), [](std::uint8_t v) { return v == 0; });
  };
  for (const KindFacts& facts : kKinds) {
    for (bool pair : {false, true}) {
      if (!has_renderer(facts.kind) || (pair && !pairs_pages(facts.kind))) continue;
      Rig rig;
      rig.display.clear_screen(0);
      CarryState carry;
      ASSERT_TRUE(pair ? render_interlaced(facts.kind, {*page, *page}, {}, carry, rig.display)
                       : render_picture(facts.kind, *page, {}, carry, rig.display));
      ASSERT_FALSE(blank(rig)) << "kind " << static_cast<int>(facts.kind) << " drew nothing";
      rig.display.clear_screen(0);
      EXPECT_TRUE(blank(rig)) << "kind " << static_cast<int>(facts.kind)
                              << (pair ? " interlaced" : "");
    }
  }
}

}  // namespace
}  // namespace zelv::render

/*
 * Holds the drawing of SCREEN 8, 10 and 12 pictures to a plain reference loop. Fixtures are drawn
 * once by each side from the same starting pixels and the same carried error, and afterwards
 * screens and carry must agree. Such a comparison proves no more than the reference does, so later
 * tests pin the reference down by itself: the order and place of its calls, and its decoded levels
 * against values worked out by hand. The last two tests run the byte-wise decoding helpers through
 * their whole input range against the plain rule.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/decode.hpp"
#include "render/reduce.hpp"
#include "render/reference_render.hpp"
#include "render/render.hpp"
#include "sample_dumps.hpp"
#include "screen/display.hpp"
#include "support/scripted_front_end.hpp"

namespace zelv::render {
namespace {

using screen::kScreenHeight;
using screen::kScreenWidth;

// Copies as much of the dump as fits. A longer dump is cut at the end of the buffer; after a
// shorter one the rest keeps the value-initialised state that make_unique gave it.
std::unique_ptr<ImageBuffer> buffer_of(const samples::Bytes& bytes) {
  auto buffer = std::make_unique<ImageBuffer>();
  std::copy_n(bytes.begin(), std::min(bytes.size(), buffer->size()), buffer->begin());
  return buffer;
}

// Takes bare line data, with pixel k of line n at 256 * n + k. In an ImageBuffer the same byte
// stands 7 places further on.
std::unique_ptr<ImageBuffer> buffer_of_lines(const std::vector<std::uint8_t>& vram) {
  return buffer_of(samples::bsave(vram));
}

// A display with its own scripted keys.
struct Screen {
  explicit Screen(std::deque<std::pair<int, std::uint8_t>> script = {})
      : keys(std::move(script)), display(std::make_unique<screen::Display>(keys)) {}
  // The constructor builds the display on keys, and members are initialised in order of
  // declaration, so keys has to stay above display.
  testing::ScriptedFrontEnd keys;
  std::unique_ptr<screen::Display> display;
  auto& pixels() { return display->screen().pixels; }
  std::uint8_t at(int x, int y) { return pixels()[static_cast<std::size_t>(y) * kScreenWidth + x]; }
};

// Something other than index 0 everywhere, so a stray or a missing write shows.
void fill_pattern(Screen& screen) {
  auto& pixels = screen.pixels();
  // One row down adds 640 * 7 = 4480, a multiple of 16, plus 1, so pixel (x, y) holds (7 * x + y)
  // % 16. Neighbours in a row differ, and each row is shifted against the one above.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
}

// Reports the first difference in reading order and returns, so one wrong line does not flood the
// log. ADD_FAILURE is not fatal, so the calling test goes on. The int{} prints the index as a
// number and not as a character.
void expect_same_screen(Screen& actual, Screen& expected) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (actual.at(x, y) != expected.at(x, y)) {
        ADD_FAILURE() << "first difference at (" << x << ", " << y << "): " << int{actual.at(x, y)}
                      << ", expected " << int{expected.at(x, y)};
        return;
      }
    }
  }
}

// Every byte value meets every column phase (k mod 16) and, over lines, every row phase.
std::vector<std::uint8_t> all_bytes_screen8() {
  std::vector<std::uint8_t> vram(256 * 212);
  for (int n = 0; n < 212; ++n) {
    for (int k = 0; k < 256; ++k) vram[256 * n + k] = static_cast<std::uint8_t>(k + 17 * (n / 8));
  }
  return vram;
}

// Every (J, K) pair in lines 0 to 63 under changing luminances, pseudo-random bytes below, and
// line 0 starting with the clamping extremes and the groups worked out by hand.
std::vector<std::uint8_t> spread_screen12() {
  std::vector<std::uint8_t> vram(256 * 212);
  for (int n = 0; n < 64; ++n) {
    for (int m = 0; m < 64; ++m) {
      // The fields are two's complement, so m = 0 gives field 32, which is K = -32, and m = 63
      // gives K = 31.
      const int j = n, k = (m + 32) % 64;  // as 6-bit fields
      // The low 3 bits of the four bytes carry K's low half, K's high half, J's low half and J's
      // high half. K = -28 is field 36, so the first two bytes carry 4 and 4.
      const int low[4] = {k & 7, k >> 3, j & 7, j >> 3};
      for (int i = 0; i < 4; ++i) {
        // Y moves by 8 from byte to byte, modulo 32, so each J and K pair meets four different
        // luminances within its group.
        const int y = (n + 3 * m + 8 * i) % 32;
        vram[256 * n + 4 * m + i] = static_cast<std::uint8_t>(y << 3 | low[i]);
      }
    }
  }
  std::uint32_t state = 12345;
  for (std::size_t i = 256 * 64; i < vram.size(); ++i) {
    // Unsigned overflow wraps and serves as the modulus of this linear congruential generator. The
    // byte is taken from the top because the low bits of such a state repeat after short periods.
    state = state * 1664525u + 1013904223u;
    vram[i] = static_cast<std::uint8_t>(state >> 24);
  }
  const std::uint8_t groups[][4] = {{0xFF, 0xFB, 0xFF, 0xFB},  // Y 31, J = K = 31
                                    {0x00, 0x04, 0x00, 0x04},  // Y 0, J = K = -32
                                    {0xF8, 0xFC, 0xF8, 0xFC},  // Y 31, J = K = -32
                                    {0x07, 0x03, 0x07, 0x03},  // Y 0, J = K = 31
                                    {0xF8, 0xF8, 0xF8, 0xF8}, {0x80, 0x80, 0x80, 0x80},
                                    {0x84, 0x84, 0x80, 0x84}, {0x07, 0x07, 0x07, 0x03},
                                    {0x2F, 0x21, 0x45, 0x07}};
  for (std::size_t g = 0; g < std::size(groups); ++g) {
    for (int i = 0; i < 4; ++i) vram[4 * g + i] = groups[g][i];
  }
  return vram;
}

// The unique_ptr makes a Fixture movable but not copyable, so the tests take the elements of
// fixtures() by reference.
struct Fixture {
  std::string name;
  ScreenKind kind;
  std::unique_ptr<ImageBuffer> buffer;
  MsxPalette palette{};  // SCREEN 10's palette pixels
};

// SCREEN 10: pseudo-random bytes, about half of them palette pixels, over a palette that uses
// every 3-bit level in every channel.
std::vector<std::uint8_t> mixed_screen10() {
  std::vector<std::uint8_t> vram(256 * 212);
  std::uint32_t state = 12345;
  for (auto& b : vram) {
    state = state * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(state >> 16);
  }
  return vram;
}
MsxPalette every_level_palette() {
  MsxPalette levels{};
  for (std::size_t e = 0; e < levels.size(); ++e) {
    const auto level = [&](std::size_t i) {
      return static_cast<std::uint8_t>((i * 5 + i / 3) % 8);
    };
    levels[e] = {level(3 * e), level(3 * e + 1), level(3 * e + 2)};
  }
  return levels;
}

// The order matters: the interlaced test pairs a fixture with a neighbour of the same kind, so
// fixtures of one kind must stand side by side.
std::vector<Fixture> fixtures() {
  std::vector<Fixture> all;
  all.push_back({"all SCREEN 8 bytes", ScreenKind::screen8, buffer_of_lines(all_bytes_screen8())});
  all.push_back({"SCREEN 8 photo", ScreenKind::screen8, buffer_of(samples::screen8_photo(7))});
  all.push_back({"SCREEN 12 groups", ScreenKind::screen12, buffer_of_lines(spread_screen12())});
  all.push_back({"SCREEN 12 photo", ScreenKind::screen12, buffer_of(samples::screen12_photo(9))});
  // With bit 3 clear everywhere SCREEN 10 is SCREEN 12; the groups then meet the palette.
  std::vector<std::uint8_t> groups = spread_screen12();
  // Bit 3 is the lowest bit of Y. 0xFF becomes 0xF7, which takes Y from 31 to 30 and leaves the J
  // and K bits as they were.
  for (std::size_t i = 0; i < groups.size(); ++i) groups[i] &= 0xF7;
  all.push_back(
      {"SCREEN 10 as 12", ScreenKind::screen10, buffer_of_lines(groups), every_level_palette()});
  all.push_back({"SCREEN 10 mixed", ScreenKind::screen10, buffer_of_lines(mixed_screen10()),
                 every_level_palette()});
  return all;
}

// Every combination of the switches the renderers read.
std::vector<ViewSettings> all_settings() {
  std::vector<ViewSettings> all;
  // Three modes and four switches of two values give 48 settings. A switch without a loop here
  // keeps its default in all the comparisons that use this list.
  for (std::int16_t mono = 0; mono <= 2; ++mono) {
    for (std::int16_t carry = 0; carry <= 1; ++carry) {
      for (std::int16_t curve = 0; curve <= 1; ++curve) {
        for (std::int16_t fix_x = 0; fix_x <= 1; ++fix_x) {
          for (std::int16_t fix_y = 0; fix_y <= 1; ++fix_y) {
            ViewSettings s;
            s.mono_mode = static_cast<MonoMode>(mono);
            s.error_carry = carry;
            s.use_level_curve = curve;
            s.fix_x_ratio = fix_x;
            s.fix_y_ratio = fix_y;
            all.push_back(s);
          }
        }
      }
    }
  }
  return all;
}

// The text goes into SCOPED_TRACE, so that a failure names the settings it came from.
std::string describe(const ViewSettings& s) {
  return "mono " + std::to_string(static_cast<int>(s.mono_mode)) + " carry " +
         std::to_string(s.error_carry) + " curve " + std::to_string(s.use_level_curve) + " fix_x " +
         std::to_string(s.fix_x_ratio) + " fix_y " + std::to_string(s.fix_y_ratio);
}

// ASSERT_TRUE returns only from this helper, so after a refused picture the test is marked failed
// but the caller still runs its comparisons.
void render(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
            CarryState& carry, screen::Display& display, const MsxPalette& palette = {}) {
  ASSERT_TRUE(render_picture(kind, buffer, settings, carry, display, palette));
}

TEST(Screen8And12, MatchThePlainLoopInEveryMethodAndGeometry) {
  for (const Fixture& fixture : fixtures()) {
    for (const ViewSettings& settings : all_settings()) {
      SCOPED_TRACE(fixture.name + ", " + describe(settings));
      Screen fast, plain;
      fill_pattern(fast);
      fill_pattern(plain);
      // Both carries start from the same three different values, so a start that is ignored or
      // mixed up can show. They are compared in every setting, also where error carry is off.
      CarryState fast_carry{5, 40, 62}, plain_carry{5, 40, 62};
      render(fixture.kind, *fixture.buffer, settings, fast_carry, *fast.display, fixture.palette);
      testing::reference_render(fixture.kind, *fixture.buffer, settings, plain_carry,
                                *plain.display, fixture.palette);
      expect_same_screen(fast, plain);
      EXPECT_EQ(fast_carry, plain_carry);
      // One poll a line, all 212, even without vertical correction, when the last lines fall below
      // the screen.
      EXPECT_EQ(fast.keys.polls(), 212);
    }
  }
}

// Pairs of different pages, page 1 the next fixture's picture of the same kind where there is one:
// one row a line, every 16th line drawn over with correction, the carry through every pixel.
TEST(Screen8And12, InterlacedPairsMatchThePlainLoop) {
  const std::vector<Fixture> all = fixtures();
  for (std::size_t f = 0; f < all.size(); ++f) {
    const Fixture& page0 = all[f];
    // Page 1 is the next fixture if it has the same kind, otherwise the one before. The six
    // fixtures make the pairs 0-1, 1-0, 2-3, 3-2, 4-5 and 5-4, so none is skipped below.
    const Fixture& page1 =
        f + 1 < all.size() && all[f + 1].kind == page0.kind ? all[f + 1] : all[f > 0 ? f - 1 : 0];
    if (page1.kind != page0.kind) continue;
    for (const ViewSettings& settings : all_settings()) {
      SCOPED_TRACE(page0.name + " over " + page1.name + ", " + describe(settings));
      Screen fast, plain;
      fill_pattern(fast);
      fill_pattern(plain);
      CarryState fast_carry{5, 40, 62}, plain_carry{5, 40, 62};
      ASSERT_TRUE(render_interlaced(page0.kind, {*page0.buffer, *page1.buffer}, settings,
                                    fast_carry, *fast.display, page0.palette));
      testing::reference_render_interlaced(page0.kind, *page0.buffer, *page1.buffer, settings,
                                           plain_carry, *plain.display, page0.palette);
      expect_same_screen(fast, plain);
      EXPECT_EQ(fast_carry, plain_carry);
      // Two pages of 212 lines, each line with its own poll.
      EXPECT_EQ(fast.keys.polls(), 424);
    }
  }
}

TEST(Screen8And12, CarriedErrorContinuesIntoTheNextPicture) {
  ViewSettings settings;
  settings.error_carry = true;
  for (const Fixture& fixture : fixtures()) {
    SCOPED_TRACE(fixture.name);
    Screen fast, plain;
    // Declared outside the loop over the showings, so the second one starts from what the first
    // left behind.
    CarryState fast_carry, plain_carry;
    std::vector<std::uint8_t> first_showing;
    for (int showing = 0; showing < 2; ++showing) {
      render(fixture.kind, *fixture.buffer, settings, fast_carry, *fast.display, fixture.palette);
      testing::reference_render(fixture.kind, *fixture.buffer, settings, plain_carry,
                                *plain.display, fixture.palette);
      expect_same_screen(fast, plain);
      EXPECT_EQ(fast_carry, plain_carry);
      if (showing == 0) first_showing.assign(fast.pixels().begin(), fast.pixels().end());
    }
    // The same picture drawn again from the same accumulators would give the same pixels, so a
    // difference shows that the carry was kept between showings.
    EXPECT_FALSE(std::equal(first_showing.begin(), first_showing.end(), fast.pixels().begin()))
        << "the second showing started from the same accumulators";
  }
}

TEST(Screen8And12, SpaceAfterALineStopsTheCarryThere) {
  ViewSettings settings;
  settings.error_carry = true;
  for (const Fixture& fixture : fixtures()) {
    SCOPED_TRACE(fixture.name);
    Screen fast({{11, ' '}}), plain({{11, ' '}});
    CarryState fast_carry{1, 2, 3}, plain_carry{1, 2, 3};
    render(fixture.kind, *fixture.buffer, settings, fast_carry, *fast.display, fixture.palette);
    testing::reference_render(fixture.kind, *fixture.buffer, settings, plain_carry, *plain.display,
                              fixture.palette);
    expect_same_screen(fast, plain);
    EXPECT_EQ(fast_carry, plain_carry);
  }
}

// White lines 0 and 1 (0xFF in SCREEN 8, 0xF8 in SCREEN 12) show as index 7 in ordered dither.
TEST(Screen8And12, KeyPollAfterEveryLine) {
  for (const auto& [kind, white] :
       {std::pair{ScreenKind::screen8, 0xFF}, std::pair{ScreenKind::screen12, 0xF8}}) {
    // The whole picture is white, so a row that shows 0 was not drawn.
    auto buffer =
        buffer_of_lines(std::vector<std::uint8_t>(256 * 212, static_cast<std::uint8_t>(white)));
    ViewSettings settings;
    CarryState carry;

    Screen cut({{11, ' '}});
    render(kind, *buffer, settings, carry, *cut.display);
    EXPECT_EQ(cut.keys.polls(), 11);
    // Line 10 is drawn on rows 18 and 19; nothing below.
    for (int y : {0, 19}) EXPECT_EQ(cut.at(320, y), 7) << "row " << y;
    for (int y : {20, 396}) EXPECT_EQ(cut.at(320, y), 0) << "row " << y;

    Screen other({{3, 'a'}, {3, 'b'}});
    render(kind, *buffer, settings, carry, *other.display);
    EXPECT_EQ(other.keys.polls(), 212);
    EXPECT_EQ(other.keys.reads(), 2);
    EXPECT_EQ(other.at(639, 396), 7);
    EXPECT_EQ(other.at(639, 397), 0);
  }
}

// Line 0 white, line 1 white only at source pixels 0 and 255, the rest black; ordered dither.
TEST(Screen8And12, WhereSourcePixelsLand) {
  std::vector<std::uint8_t> vram(256 * 212, 0);
  std::fill_n(vram.begin(), 256, 0xFF);
  vram[256] = vram[511] = 0xFF;
  auto buffer = buffer_of_lines(vram);

  struct Case {
    std::string switches;
    bool fix;
    std::vector<std::pair<int, int>> white_columns_of_line1;  // inclusive ranges
    int line0_first, line0_last;
    std::vector<int> line0_rows, line1_rows;
  };
  const Case cases[] = {
      {"both on", true, {{0, 2}, {638, 639}}, 0, 639, {0}, {1, 2}},
      {"both off", false, {{64, 65}, {574, 575}}, 64, 575, {0, 1}, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches);
    ViewSettings settings;
    settings.fix_x_ratio = settings.fix_y_ratio = c.fix;
    Screen screen;
    CarryState carry;
    render(ScreenKind::screen8, *buffer, settings, carry, *screen.display);
    std::array<std::uint8_t, kScreenWidth * kScreenHeight> expected{};
    for (int y : c.line0_rows) {
      for (int x = c.line0_first; x <= c.line0_last; ++x) expected[y * kScreenWidth + x] = 7;
    }
    for (int y : c.line1_rows) {
      for (auto [first, last] : c.white_columns_of_line1) {
        for (int x = first; x <= last; ++x) expected[y * kScreenWidth + x] = 7;
      }
    }
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // The whole screen is compared, so margins and rows without a line must be 0 too. ASSERT
        // stops at the first wrong pixel.
        ASSERT_EQ(screen.at(x, y), expected[y * kScreenWidth + x]) << "(" << x << ", " << y << ")";
      }
    }
  }
}

// The plain loop's call order, which the comparisons above rely on.
TEST(ReferenceWalk, CallOrderAndPositions) {
  auto buffer = buffer_of(samples::screen8_photo(1));
  for (const bool fix : {true, false}) {
    SCOPED_TRACE(fix ? "corrections on" : "corrections off");
    ViewSettings settings;
    settings.fix_x_ratio = settings.fix_y_ratio = fix;
    Screen screen;
    std::vector<std::pair<int, int>> calls;
    testing::reference_walk(ScreenKind::screen8, *buffer, settings, *screen.display,
                            [&](const Levels&, int x, int y) { calls.emplace_back(x, y); });
    // A line makes one call per column and row: 640 * 2 with correction, 512 * 2 without. The
    // total is asserted first because the indexes below depend on it.
    const std::size_t per_line = fix ? 1280 : 1024;
    ASSERT_EQ(calls.size(), 212 * per_line);
    using P = std::pair<int, int>;
    if (fix) {
      // The walk goes down the two rows of a column before it moves right. Source pixel 0 has 3
      // columns, so 6 calls pass before pixel 1 starts at column 3. An error carried from call to
      // call depends on this order and not just on the set of positions.
      EXPECT_EQ(calls[0], P(0, 0));
      EXPECT_EQ(calls[1], P(0, 1));
      EXPECT_EQ(calls[2], P(1, 0));
      EXPECT_EQ(calls[6], P(3, 0));  // source pixel 1
      EXPECT_EQ(calls[per_line - 1], P(639, 1));
      EXPECT_EQ(calls[per_line], P(0, 1));  // line 1 over line 0's lower row
      EXPECT_EQ(calls[211 * per_line], P(0, 395));
      EXPECT_EQ(calls.back(), P(639, 396));
    } else {
      EXPECT_EQ(calls[0], P(64, 0));
      EXPECT_EQ(calls[4], P(66, 0));
      EXPECT_EQ(calls[per_line - 1], P(575, 1));
      EXPECT_EQ(calls[per_line], P(64, 2));
      EXPECT_EQ(calls.back(), P(575, 423));
    }
  }
}

TEST(Screen8Decode, FieldTables) {
  // Both tables spread a field over 0 to 31 but treat fractions differently. The 3-bit one rounds
  // v * 31 / 7 to the nearest, so 2 gives 8.86 and then 9; the 2-bit one cuts v * 31 / 3, so 2
  // gives 20.67 and then 20.
  const int three_bit[8] = {0, 4, 9, 13, 18, 22, 27, 31};
  const int two_bit[4] = {0, 10, 20, 31};
  for (int v = 0; v < 8; ++v) {
    // One field is set at a time, and the other two levels must stay 0. Red is in bits 2 to 4,
    // green in bits 5 to 7 and blue in bits 0 and 1.
    EXPECT_EQ(screen8_levels(static_cast<std::uint8_t>(v << 2)),
              (Levels{static_cast<std::int16_t>(three_bit[v]), 0, 0}));
    EXPECT_EQ(screen8_levels(static_cast<std::uint8_t>(v << 5)),
              (Levels{0, static_cast<std::int16_t>(three_bit[v]), 0}));
  }
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(screen8_levels(static_cast<std::uint8_t>(v)),
              (Levels{0, 0, static_cast<std::int16_t>(two_bit[v])}));
  }
}

TEST(Screen8Decode, Bytes) {
  // 0x49 is 010 010 01 in binary, so green 2, red 2 and blue 1, which become 9, 9 and 10.
  const std::pair<std::uint8_t, Levels> cases[] = {
      {0x00, {0, 0, 0}},  {0xFF, {31, 31, 31}}, {0x1C, {31, 0, 0}},
      {0xE0, {0, 31, 0}}, {0x03, {0, 0, 31}},   {0x49, {9, 9, 10}},
  };
  auto buffer = std::make_unique<ImageBuffer>();
  for (const auto& [byte, levels] : cases) {
    EXPECT_EQ(screen8_levels(byte), levels) << int{byte};
    (*buffer)[7] = byte;
    EXPECT_EQ(testing::reference_levels(ScreenKind::screen8, *buffer, 0, 0), levels) << int{byte};
  }
}

// The stated decoding, which the renderer is held to by the comparisons above; these groups also
// open line 0 of the groups fixture.
TEST(Screen12Decode, Groups) {
  using Group = std::array<std::uint8_t, 4>;
  // Red is Y + J, green Y + K and blue (5 * Y - 2 * J - K) / 4, each held to 0 to 31. In the group
  // starting with 0x2F the first Y is 5, K is 7 + 8 * 1 = 15 and J is 5 + 8 * 7 - 64 = -3, so the
  // first pixel is 2, 20 and (25 + 6 - 15) / 4 = 4.
  const std::pair<Group, std::array<Levels, 4>> cases[] = {
      {{0xF8, 0xF8, 0xF8, 0xF8}, {{{31, 31, 31}, {31, 31, 31}, {31, 31, 31}, {31, 31, 31}}}},
      {{0x80, 0x80, 0x80, 0x80}, {{{16, 16, 20}, {16, 16, 20}, {16, 16, 20}, {16, 16, 20}}}},
      // K -28, J -32
      {{0x84, 0x84, 0x80, 0x84}, {{{0, 0, 31}, {0, 0, 31}, {0, 0, 31}, {0, 0, 31}}}},
      // K -1, J 31
      {{0x07, 0x07, 0x07, 0x03}, {{{31, 0, 0}, {31, 0, 0}, {31, 0, 0}, {31, 0, 0}}}},
      // K 15, J -3
      {{0x2F, 0x21, 0x45, 0x07}, {{{2, 20, 4}, {1, 19, 2}, {5, 23, 7}, {0, 15, 0}}}},
      // Y 31, J = K = -32: blue's dividend at its top, 251
      {{0xF8, 0xFC, 0xF8, 0xFC}, {{{0, 0, 31}, {0, 0, 31}, {0, 0, 31}, {0, 0, 31}}}},
      // Y 0, J = K = 31: at its bottom, -93
      {{0x07, 0x03, 0x07, 0x03}, {{{31, 31, 0}, {31, 31, 0}, {31, 31, 0}, {31, 31, 0}}}},
      // Y 31, J = K = 31: 62 / 4
      {{0xFF, 0xFB, 0xFF, 0xFB}, {{{31, 31, 15}, {31, 31, 15}, {31, 31, 15}, {31, 31, 15}}}},
      // Y 0, J = K = -32: 96 / 4
      {{0x00, 0x04, 0x00, 0x04}, {{{0, 0, 24}, {0, 0, 24}, {0, 0, 24}, {0, 0, 24}}}},
  };
  auto buffer = std::make_unique<ImageBuffer>();
  for (const auto& [group, levels] : cases) {
    SCOPED_TRACE(::testing::PrintToString(group));
    std::copy(group.begin(), group.end(), buffer->begin() + 7 + 256 + 8);  // line 1, group 2
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(testing::reference_levels(ScreenKind::screen12, *buffer, 1, 8 + i), levels[i])
          << "pixel " << i;
    }
  }
}

// The byte form the line renderer decodes with, against the stated rule, for every Y, J and K.
TEST(Screen12Decode, ByteFormMatchesTheRule) {
  int mismatches = 0;
  for (int y = 0; y < 32; ++y) {
    for (int j = -32; j < 32; ++j) {
      for (int k = -32; k < 32; ++k) {
        const Levels expected = yjk_levels(y, j, k);
        // Adding 32 turns the range -32 to 31 into 0 to 63, so J and K fit unsigned bytes. The
        // helpers take them in that form, and one sum function serves red with J and green with K.
        const auto y8 = static_cast<std::uint8_t>(y), j32 = static_cast<std::uint8_t>(j + 32),
                   k32 = static_cast<std::uint8_t>(k + 32);
        const Levels actual{yjk_sum(y8, j32), yjk_sum(y8, k32), yjk_blue(y8, j32, k32)};
        // The && counts only real mismatches, and messages stop after five, so a systematic error
        // does not print up to 131072 of them.
        if (actual != expected && ++mismatches <= 5) {
          ADD_FAILURE() << "Y " << y << " J " << j << " K " << k;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// K from bytes 0 and 1, J from bytes 2 and 3, whatever the Y bits and the other pair hold.
TEST(Screen12Decode, FieldsFromTheGroupWord) {
  int mismatches = 0;
  for (std::uint32_t pair = 0; pair < 0x10000; ++pair) {
    // Multiplying by an odd number modulo 65536 is a permutation, so the other half of the word
    // also takes every 16-bit value once.
    const std::uint32_t other = (pair * 0x9E37u) & 0xFFFF;
    // The group's first byte is the lowest byte of the word. Pair 0x0407 stands for bytes 0x07 and
    // 0x04: the field is 7 + 8 * 4 = 39, which is -25 signed, and 7 after adding 32.
    const int field = signed_6_bits(static_cast<int>((pair & 7) + 8 * ((pair >> 8) & 7))) + 32;
    const std::uint32_t k_word = pair | other << 16, j_word = other | pair << 16;
    if (static_cast<int>(k_plus_32(k_word)) != field ||
        static_cast<int>(j_plus_32(j_word)) != field) {
      if (++mismatches <= 5) ADD_FAILURE() << "bytes " << (pair & 0xFF) << ", " << (pair >> 8);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace zelv::render

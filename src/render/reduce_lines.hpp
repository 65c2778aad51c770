#pragma once

// The SCREEN 8 and SCREEN 12 renderers reduce a whole source line at a time: the kind turns the
// line into per-column planes (or per-pixel levels for the carried error), and the method turns
// those into the line's two output rows. Every output pixel gets the index that reduce_and_plot
// would give it in the renderers' call order; the method, the corrections and the curve are
// chosen once per picture, through templates, so no pixel loop tests a setting.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "format/dump.hpp"
#include "format/settings.hpp"
#include "render/geometry.hpp"
#include "render/reduce.hpp"
#include "screen/display.hpp"

namespace zelv::render::lines {

inline constexpr int kSourceWidth = 256;
inline constexpr int kSourceLines = 212;
inline constexpr int kBytesPerLine = 256;
// Room behind a row for the word stores that spread source pixels into columns.
inline constexpr int kRowStorage = screen::kScreenWidth + 8;

template <bool FixX>
inline constexpr int kColumns = FixX ? screen::kScreenWidth : 2 * kSourceWidth;

static_assert(std::endian::native == std::endian::little, "spreading stores bytes in word order");

// The curve in closed form, so that a line of levels expands in vector registers.
inline constexpr int curve_level(int v) { return v + (2 * v > 31 ? 2 * v - 31 : 0) + (v >= 24); }

inline constexpr bool curve_formula_holds() {
  for (int v = 0; v < 32; ++v) {
    if (curve_level(v) != LevelCurve[static_cast<std::size_t>(v)]) return false;
  }
  return true;
}
static_assert(curve_formula_holds());

template <bool Curve>
inline constexpr int expand_level(int v) {
  return Curve ? curve_level(v) : 2 * v + (v == 31);
}

// The same on bytes, in a form that vectorises.
template <bool Curve>
inline std::uint8_t expand_byte(std::uint8_t v) {
  if constexpr (Curve) {
    const auto twice = static_cast<std::uint8_t>(2 * v);
    return static_cast<std::uint8_t>(v + (twice > 31 ? twice - 31 : 0) + (v >= 24 ? 1 : 0));
  } else {
    return static_cast<std::uint8_t>(2 * v + (v == 31 ? 1 : 0));
  }
}

// Spreading: a value per source pixel into the columns it covers. With horizontal correction a
// pair of pixels covers 3 + 2 columns and is written as one 8-byte word (the 3 bytes beyond are
// overwritten by the next pair, or land in the row's slack); without it every pixel covers 2.
// A table maps the source value (a byte, a sum, or a level already computed) to its spread words.
template <std::size_t N = 256>
struct SpreadTable {
  std::array<std::uint64_t, N> even;
  std::array<std::uint64_t, N> odd;
  std::array<std::uint32_t, N> twice;
};

template <std::size_t N = 256, class Feature>
inline constexpr SpreadTable<N> make_spread_table(Feature feature) {
  SpreadTable<N> table{};
  for (std::size_t i = 0; i < N; ++i) {
    const auto v = static_cast<std::uint64_t>(feature(static_cast<int>(i)) & 0xFF);
    table.even[i] = v * 0x010101u;
    table.odd[i] = v * 0x0101000000u;
    table.twice[i] = static_cast<std::uint32_t>(v * 0x0101u);
  }
  return table;
}

inline constexpr SpreadTable<> kSpreadAsIs = make_spread_table([](int v) { return v; });

// Source pixels k and k + 1 (k even), of table entries a and b.
template <bool FixX, std::size_t N>
inline void put_pair(std::uint8_t* columns, int k, const SpreadTable<N>& table, int a, int b) {
  if constexpr (FixX) {
    const std::uint64_t word =
        table.even[static_cast<std::size_t>(a)] | table.odd[static_cast<std::size_t>(b)];
    std::memcpy(columns + 5 * (k / 2), &word, sizeof word);
  } else {
    const std::uint32_t word =
        table.twice[static_cast<std::size_t>(a)] | table.twice[static_cast<std::size_t>(b)] << 16;
    std::memcpy(columns + 2 * k, &word, sizeof word);
  }
}

// The spread layout is the column rule: pixel k starts at column_of_256 and is
// column_width_256 wide, counted from the line's start column.
template <bool FixX>
inline constexpr bool spread_matches_geometry() {
  const int start = start_column(ScreenKind::screen8, FixX);
  for (int k = 0; k < kSourceWidth; ++k) {
    const int x = (FixX ? 5 : 4) * (k / 2) + (k % 2) * (FixX ? 3 : 2);
    const int width = k % 2 == 0 ? (FixX ? 3 : 2) : 2;
    if (start + x != column_of_256(k, FixX) || width != column_width_256(k, FixX)) return false;
  }
  return true;
}
static_assert(spread_matches_geometry<true>() && spread_matches_geometry<false>());

template <bool FixX, std::size_t N>
inline void spread(const std::uint8_t* values, const SpreadTable<N>& table, std::uint8_t* columns) {
  for (int k = 0; k < kSourceWidth; k += 2) {
    put_pair<FixX>(columns, k, table, values[k], values[k + 1]);
  }
}

// A dither matrix row twice over, so that 16 columns take one vector.
template <class T, class F>
inline constexpr std::array<std::array<T, 16>, 8> make_matrix_rows(F of_threshold) {
  std::array<std::array<T, 16>, 8> rows{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
          static_cast<T>(of_threshold(dither_threshold(x, y)));
    }
  }
  return rows;
}

// A 6-bit level v is on where v > 31 - threshold.
inline constexpr auto kOnAbove = make_matrix_rows<std::int8_t>([](int t) { return 31 - t; });
inline constexpr auto kThreshold = make_matrix_rows<std::int8_t>([](int t) { return t; });

// The row and line kernels stay out of line: each then compiles to its own tight loop, which
// inlining them all into the line loop spoiled.
template <bool FixX>
[[gnu::noinline]] void dither_row(const std::int8_t* __restrict red,
                                  const std::int8_t* __restrict green,
                                  const std::int8_t* __restrict blue, int y,
                                  std::uint8_t* __restrict out) {
  const auto& on_above = kOnAbove[static_cast<std::size_t>(y & 7)];
  for (int x = 0; x < kColumns<FixX>; x += 16) {
    for (int i = 0; i < 16; ++i) {
      const std::int8_t t = on_above[static_cast<std::size_t>(i)];
      out[x + i] = static_cast<std::uint8_t>((green[x + i] > t ? 4 : 0) | (red[x + i] > t ? 2 : 0) |
                                             (blue[x + i] > t ? 1 : 0));
    }
  }
}

// (L + t) / 40 with L = 40q + r is q - 1, q or q + 1 as r + t is below 0, below 40 or not,
// then clamped to 0 to 15 (a sum from -31 to -1 truncates to 0 as well).
template <bool FixX>
[[gnu::noinline]] void grey_dither_row(const std::uint8_t* __restrict quotient,
                                       const std::int8_t* __restrict remainder, int y,
                                       std::uint8_t* __restrict out) {
  const auto& threshold = kThreshold[static_cast<std::size_t>(y & 7)];
  for (int x = 0; x < kColumns<FixX>; x += 16) {
    for (int i = 0; i < 16; ++i) {
      const auto s =
          static_cast<std::int8_t>(remainder[x + i] + threshold[static_cast<std::size_t>(i)]);
      const auto above = static_cast<std::uint8_t>(quotient[x + i] + (s >= 0) + (s >= 40));
      const std::uint8_t index = above > 0 ? static_cast<std::uint8_t>(above - 1) : 0;
      out[x + i] = index < 15 ? index : 15;
    }
  }
}

// Carried error. A channel at level v whose accumulator is a goes through the calls of a pixel as
// a, a + v, a + 2v, ... taken mod 63, with a bit wherever the sum reached 63; so a pixel's bits
// come from a table by (v, a), and the accumulator after the pixel is (a + n v) mod 63. Only that
// last step chains from pixel to pixel.

// Bits of the six calls of a 3-column pixel (a 2-column pixel uses the first four): call i at bit
// 8 (i / 2) + 4 (i % 2), so column c of the upper row is byte c, of the lower row nibble 1 of it.
inline constexpr std::array<std::uint32_t, 64 * 64> make_call_bits() {
  std::array<std::uint32_t, 64 * 64> table{};
  for (int v = 0; v < 64; ++v) {
    for (int a0 = 0; a0 < 63; ++a0) {
      std::uint32_t bits = 0;
      int a = a0;
      for (int i = 0; i < 6; ++i) {
        const int bit = a + v >= 63;
        a = a + v - 63 * bit;
        bits |= static_cast<std::uint32_t>(bit) << (8 * (i / 2) + 4 * (i % 2));
      }
      table[static_cast<std::size_t>(64 * v + a0)] = bits;
    }
  }
  return table;
}
inline constexpr auto kCallBits = make_call_bits();

// An accumulator plus up to ten calls' worth of levels, back into 0 to 62.
inline constexpr std::array<std::uint8_t, 63 + 10 * 63> make_mod63() {
  std::array<std::uint8_t, 63 + 10 * 63> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i % 63);
  return table;
}
inline constexpr auto kMod63 = make_mod63();

struct Accumulators {
  int red, green, blue;
};

// Stands for the carried-error method among the reducers; it draws on its own (draw_carried).
template <class Kind, bool FixX, bool Curve>
struct CarriedErrorTag {};

// The 6-bit levels of one source line, channel after channel.
struct LineLevels {
  alignas(16) std::uint8_t red[kSourceWidth];
  alignas(16) std::uint8_t green[kSourceWidth];
  alignas(16) std::uint8_t blue[kSourceWidth];
};

// One line into its upper and lower rows, in call order. Pair by pair: the accumulators at the
// odd pixel and after the pair come from the mod-63 table, the bits from the call table. The
// words stored run up to 3 bytes past a pixel's columns, into the next pixel's, which is stored
// after it; the last pair is stored exactly, so that nothing lands beyond the line.
template <bool FixX>
[[gnu::noinline]] void carry_line(const LineLevels& levels, Accumulators& acc, std::uint8_t* upper,
                                  std::uint8_t* lower) {
  constexpr unsigned even_calls = FixX ? 6 : 4, odd_calls = 4;
  constexpr int even_width = FixX ? 3 : 2, pair_width = even_width + 2;
  const std::uint8_t* channel[3] = {levels.green, levels.red, levels.blue};  // index bits 2, 1, 0
  unsigned a[3] = {static_cast<unsigned>(acc.green), static_cast<unsigned>(acc.red),
                   static_cast<unsigned>(acc.blue)};
  auto put = [&](int x, std::uint32_t word, std::size_t width) {
    const std::uint32_t up_word = word & 0x070707u, low_word = (word >> 4) & 0x070707u;
    std::memcpy(upper + x, &up_word, width);
    std::memcpy(lower + x, &low_word, width);
  };
  auto pair = [&](int m, std::size_t even_store, std::size_t odd_store) {
    std::uint32_t even = 0, odd = 0;
    for (int c = 0; c < 3; ++c) {
      const unsigned ve = channel[c][2 * m], vo = channel[c][2 * m + 1];
      const unsigned a_odd = kMod63[a[c] + even_calls * ve];
      const unsigned weight = 4u >> c;
      even += weight * kCallBits[64 * ve + a[c]];
      odd += weight * kCallBits[64 * vo + a_odd];
      a[c] = kMod63[a[c] + even_calls * ve + odd_calls * vo];
    }
    put(pair_width * m, even, even_store);
    put(pair_width * m + even_width, odd, odd_store);
  };
  for (int m = 0; m < kSourceWidth / 2 - 1; ++m) pair(m, 4, 4);
  pair(kSourceWidth / 2 - 1, even_width, 2);
  acc = {static_cast<int>(a[1]), static_cast<int>(a[0]), static_cast<int>(a[2])};
}

// The methods without state: each line is reduced into planes, from which its two rows are
// drawn.

template <class Kind, bool FixX, bool Curve>
struct OrderedDither {
  alignas(16) std::int8_t red[kRowStorage];
  alignas(16) std::int8_t green[kRowStorage];
  alignas(16) std::int8_t blue[kRowStorage];
  void line(const std::uint8_t* source) {
    Kind::template colour_planes<FixX, Curve>(source, reinterpret_cast<std::uint8_t*>(red),
                                              reinterpret_cast<std::uint8_t*>(green),
                                              reinterpret_cast<std::uint8_t*>(blue));
  }
  void row(int y, std::uint8_t* out) const { dither_row<FixX>(red, green, blue, y, out); }
};

template <class Kind, bool FixX, bool>
struct PlainGrey {
  alignas(16) std::uint8_t index[kRowStorage];
  void line(const std::uint8_t* source) { Kind::template grey_plane<FixX>(source, index); }
  void row(int, std::uint8_t* out) const { std::memcpy(out, index, kColumns<FixX>); }
};

template <class Kind, bool FixX, bool>
struct DitheredGrey {
  alignas(16) std::uint8_t quotient[kRowStorage];
  alignas(16) std::int8_t remainder[kRowStorage];
  void line(const std::uint8_t* source) {
    Kind::template grey_dither_planes<FixX>(source, quotient,
                                            reinterpret_cast<std::uint8_t*>(remainder));
  }
  void row(int y, std::uint8_t* out) const { grey_dither_row<FixX>(quotient, remainder, y, out); }
};

// Line by line; only rows on the screen are drawn, and lines wholly below it are not reduced.
template <class Reducer>
void draw_planes(const ImageBuffer& buffer, const ViewSettings& settings, screen::Display& display,
                 int first_column) {
  Reducer reducer;
  const bool fix_y = settings.fix_y_ratio;
  const std::uint8_t* source = buffer.data() + kBsaveHeaderSize;
  int y = 0;
  for (int n = 0; n < kSourceLines; ++n, source += kBytesPerLine) {
    if (y < screen::kScreenHeight) reducer.line(source);
    for (int row = y; row < y + 2 && row < screen::kScreenHeight; ++row) {
      reducer.row(row, display.row(row) + first_column);
    }
    y = next_row(y, n, fix_y);
    if (space_pressed(display)) return;
  }
}

// Carried error, straight into the screen rows; rows below the screen go to scratch rows, since
// they still move the accumulators.
template <class Kind, bool FixX, bool Curve>
void draw_carried(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
                  screen::Display& display, int first_column) {
  Accumulators acc{carry.carry_red, carry.carry_green, carry.carry_blue};
  alignas(16) std::uint8_t below[2][kRowStorage];
  const bool fix_y = settings.fix_y_ratio;
  const std::uint8_t* source = buffer.data() + kBsaveHeaderSize;
  int y = 0;
  for (int n = 0; n < kSourceLines; ++n, source += kBytesPerLine) {
    LineLevels levels;
    Kind::template colour_levels<Curve>(source, levels.red, levels.green, levels.blue);
    std::uint8_t* upper = y < screen::kScreenHeight ? display.row(y) + first_column : below[0];
    std::uint8_t* lower =
        y + 1 < screen::kScreenHeight ? display.row(y + 1) + first_column : below[1];
    carry_line<FixX>(levels, acc, upper, lower);
    carry = {static_cast<std::int16_t>(acc.red), static_cast<std::int16_t>(acc.green),
             static_cast<std::int16_t>(acc.blue)};
    y = next_row(y, n, fix_y);
    if (space_pressed(display)) return;
  }
}

template <class Kind, template <class, bool, bool> class Reducer, bool FixX, bool Curve>
void draw_lines(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
                screen::Display& display) {
  const int first_column = start_column(ScreenKind::screen8, FixX);
  if constexpr (std::is_same_v<Reducer<Kind, FixX, Curve>, CarriedErrorTag<Kind, FixX, Curve>>) {
    draw_carried<Kind, FixX, Curve>(buffer, settings, carry, display, first_column);
  } else {
    draw_planes<Reducer<Kind, FixX, Curve>>(buffer, settings, display, first_column);
  }
}

template <class Kind, template <class, bool, bool> class Reducer, bool Curve>
void draw_with(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
               screen::Display& display) {
  if (settings.fix_x_ratio) {
    draw_lines<Kind, Reducer, true, Curve>(buffer, settings, carry, display);
  } else {
    draw_lines<Kind, Reducer, false, Curve>(buffer, settings, carry, display);
  }
}

template <class Kind, template <class, bool, bool> class Reducer>
void draw_colour(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
                 screen::Display& display) {
  if (curve_applies(settings)) {
    draw_with<Kind, Reducer, true>(buffer, settings, carry, display);
  } else {
    draw_with<Kind, Reducer, false>(buffer, settings, carry, display);
  }
}

// Kind provides, for one source line: colour_planes<FixX, Curve> (the three 6-bit levels spread
// into columns), grey_plane<FixX> (the plain grey index in columns), grey_dither_planes<FixX>
// (L / 40 and L % 40 in columns) and colour_levels<Curve> (the 6-bit levels per source pixel).
template <class Kind>
void draw_picture(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
                  screen::Display& display) {
  switch (method_of(settings)) {
    case Method::ordered_dither:
      return draw_colour<Kind, OrderedDither>(buffer, settings, carry, display);
    case Method::carried_error:
      return draw_colour<Kind, CarriedErrorTag>(buffer, settings, carry, display);
    case Method::plain_grey:
      return draw_with<Kind, PlainGrey, false>(buffer, settings, carry, display);
    case Method::dithered_grey:
      return draw_with<Kind, DitheredGrey, false>(buffer, settings, carry, display);
  }
}

}  // namespace zelv::render::lines

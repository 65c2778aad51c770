#pragma once

// The SCREEN 8 and SCREEN 12 renderers share everything but the decoding of a line: a whole
// source line is reduced at once into its two output rows, with the method chosen once per picture.
// Every output pixel gets the index that reduce_and_plot would give it, in the same call order.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "display/display.hpp"
#include "driver/dump.hpp"
#include "driver/settings.hpp"
#include "render/geometry.hpp"
#include "render/reduce.hpp"

namespace zelv::render::lines {

inline constexpr int kSourceWidth = 256;
inline constexpr int kSourceLines = 212;
inline constexpr int kBytesPerLine = 256;
// Room behind a row for the 8-byte stores that spread source pixels into columns.
inline constexpr int kRowSlack = 8;
inline constexpr int kRowStorage = display::kScreenWidth + kRowSlack;

static_assert(std::endian::native == std::endian::little, "spreading stores bytes in word order");

// 6-bit levels of the three channels of one source line.
struct LineLevels {
  alignas(16) std::uint8_t red[kSourceWidth];
  alignas(16) std::uint8_t green[kSourceWidth];
  alignas(16) std::uint8_t blue[kSourceWidth];
};

using ExpandTable = std::array<std::uint8_t, 32>;

inline constexpr ExpandTable make_expand_table(bool curve) {
  ExpandTable table{};
  for (int v = 0; v < 32; ++v) {
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(
        curve ? LevelCurve[static_cast<std::size_t>(v)] : linear_level(v));
  }
  return table;
}
inline constexpr ExpandTable kCurveLevels = make_expand_table(true);
inline constexpr ExpandTable kLinearLevels = make_expand_table(false);

// One value per source pixel into the columns it covers: 3 and 2 columns per pair of pixels with
// horizontal correction, 2 and 2 without. Writes up to 3 bytes past the last column.
template <bool FixX>
inline void spread(const std::uint8_t* values, std::uint8_t* columns) {
  if constexpr (FixX) {
    for (int m = 0; m < kSourceWidth / 2; ++m) {
      const std::uint64_t word =
          values[2 * m] * std::uint64_t{0x010101} | values[2 * m + 1] * std::uint64_t{0x0101000000};
      std::memcpy(columns + 5 * m, &word, sizeof word);
    }
  } else {
    for (int k = 0; k < kSourceWidth; ++k) columns[2 * k] = columns[2 * k + 1] = values[k];
  }
}

template <bool FixX>
inline constexpr int kColumns = FixX ? display::kScreenWidth : 2 * kSourceWidth;

// 31 - threshold, twice over, for one row of the matrix: a level v is on when v > this.
using ThresholdRow = std::array<std::uint8_t, 16>;
inline constexpr std::array<ThresholdRow, 8> make_on_above() {
  std::array<ThresholdRow, 8> rows{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(31 - dither_threshold(x, y));
    }
  }
  return rows;
}
inline constexpr std::array<ThresholdRow, 8> kOnAbove = make_on_above();

// The threshold itself, twice over, as a signed byte.
using SignedRow = std::array<std::int8_t, 16>;
inline constexpr std::array<SignedRow, 8> make_signed_thresholds() {
  std::array<SignedRow, 8> rows{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
          static_cast<std::int8_t>(dither_threshold(x, y));
    }
  }
  return rows;
}
inline constexpr std::array<SignedRow, 8> kSignedThresholds = make_signed_thresholds();

// Ordered dither: each column's three levels against its cell of the matrix.
template <bool FixX>
struct OrderedDither {
  explicit OrderedDither(const CarryState&) {}
  void save(CarryState&) const {}
  static constexpr bool kCurveAllowed = true;
  alignas(16) std::uint8_t red[kRowStorage];
  alignas(16) std::uint8_t green[kRowStorage];
  alignas(16) std::uint8_t blue[kRowStorage];

  void prepare(const LineLevels& levels) {
    spread<FixX>(levels.red, red);
    spread<FixX>(levels.green, green);
    spread<FixX>(levels.blue, blue);
  }
  void draw_row(int y, bool, std::uint8_t* out) const {
    const ThresholdRow& on_above = kOnAbove[static_cast<std::size_t>(y & 7)];
    for (int x = 0; x < kColumns<FixX>; x += 16) {
      for (int i = 0; i < 16; ++i) {
        const std::uint8_t t = on_above[static_cast<std::size_t>(i)];
        out[x + i] = static_cast<std::uint8_t>(
            (green[x + i] > t ? 4 : 0) | (red[x + i] > t ? 2 : 0) | (blue[x + i] > t ? 1 : 0));
      }
    }
  }
};

// 3R + 6G + B of one pixel, 0 to 630.
inline int grey_sum(const LineLevels& levels, int k) {
  return 3 * levels.red[k] + 6 * levels.green[k] + levels.blue[k];
}

// Plain grey: one index per source pixel, the same in both rows.
template <bool FixX>
struct PlainGrey {
  explicit PlainGrey(const CarryState&) {}
  void save(CarryState&) const {}
  static constexpr bool kCurveAllowed = false;
  alignas(16) std::uint8_t index[kRowStorage];

  void prepare(const LineLevels& levels) {
    alignas(16) std::uint8_t grey[kSourceWidth];
    for (int k = 0; k < kSourceWidth; ++k) {
      const int g = grey_sum(levels, k) / 28;
      grey[k] = static_cast<std::uint8_t>(g < 15 ? g : 15);
    }
    spread<FixX>(grey, index);
  }
  void draw_row(int, bool, std::uint8_t* out) const { std::memcpy(out, index, kColumns<FixX>); }
};

// Dithered grey: (L + t) / 40 with L = 40q + r is q - 1, q or q + 1 as r + t is below 0, below
// 40 or not, clamped to 0 to 15 (a sum from -31 to -1 truncates to 0 as well).
template <bool FixX>
struct DitheredGrey {
  explicit DitheredGrey(const CarryState&) {}
  void save(CarryState&) const {}
  static constexpr bool kCurveAllowed = false;
  alignas(16) std::uint8_t quotient[kRowStorage];
  alignas(16) std::int8_t remainder[kRowStorage];

  void prepare(const LineLevels& levels) {
    alignas(16) std::uint8_t q[kSourceWidth];
    alignas(16) std::uint8_t r[kSourceWidth];
    for (int k = 0; k < kSourceWidth; ++k) {
      const int sum = grey_sum(levels, k);
      q[k] = static_cast<std::uint8_t>(sum / 40);
      r[k] = static_cast<std::uint8_t>(sum % 40);
    }
    spread<FixX>(q, quotient);
    spread<FixX>(r, reinterpret_cast<std::uint8_t*>(remainder));
  }
  void draw_row(int y, bool, std::uint8_t* out) const {
    const SignedRow& threshold = kSignedThresholds[static_cast<std::size_t>(y & 7)];
    for (int x = 0; x < kColumns<FixX>; x += 16) {
      for (int i = 0; i < 16; ++i) {
        const std::int8_t s =
            static_cast<std::int8_t>(remainder[x + i] + threshold[static_cast<std::size_t>(i)]);
        const int up = quotient[x + i] + (s >= 0) + (s >= 40);  // one above the index
        const int index = up > 0 ? up - 1 : 0;
        out[x + i] = static_cast<std::uint8_t>(index < 15 ? index : 15);
      }
    }
  }
};

// Carried error: strictly in call order, column by column, upper row before lower.
template <bool FixX>
struct CarriedError {
  static constexpr bool kCurveAllowed = true;
  int red = 0, green = 0, blue = 0;
  alignas(16) std::uint8_t upper[kRowStorage];
  alignas(16) std::uint8_t lower[kRowStorage];

  explicit CarriedError(const CarryState& carry)
      : red(carry.carry_red), green(carry.carry_green), blue(carry.carry_blue) {}

  static int step(int level, int& accumulator) {
    const int sum = level + accumulator;
    const int bit = sum >= 63;
    accumulator = sum - (bit ? 63 : 0);
    return bit;
  }
  void prepare(const LineLevels& levels) {
    int x = 0;
    for (int k = 0; k < kSourceWidth; ++k) {
      const int w = column_width_256(k, FixX);
      for (int c = 0; c < w; ++c) {
        for (std::uint8_t* row : {upper, lower}) {
          const int rb = step(levels.red[k], red);
          const int gb = step(levels.green[k], green);
          const int bb = step(levels.blue[k], blue);
          row[x + c] = static_cast<std::uint8_t>(4 * gb + 2 * rb + bb);
        }
      }
      x += w;
    }
  }
  void draw_row(int, bool lower_row, std::uint8_t* out) const {
    std::memcpy(out, lower_row ? lower : upper, kColumns<FixX>);
  }
  void save(CarryState& carry) const {
    carry = {static_cast<std::int16_t>(red), static_cast<std::int16_t>(green),
             static_cast<std::int16_t>(blue)};
  }
};

// Line by line: decode, reduce into the two rows, keep the rows that lie on the screen, poll.
template <class Decoder, class Reducer>
void draw_lines(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
                display::Display& display, int first_column) {
  Reducer reducer(carry);
  const ExpandTable& expand =
      Reducer::kCurveAllowed && settings.use_level_curve != 0 ? kCurveLevels : kLinearLevels;
  const bool fix_y = settings.fix_y_ratio != 0;
  LineLevels levels;
  const std::uint8_t* source = buffer.data() + kBsaveHeaderSize;
  int y = 0;
  for (int n = 0; n < kSourceLines; ++n, source += kBytesPerLine) {
    Decoder::decode(source, expand, levels);
    reducer.prepare(levels);
    for (int half = 0; half < 2; ++half) {
      if (y + half < display::kScreenHeight) {
        reducer.draw_row(y + half, half == 1, display.row(y + half) + first_column);
      }
    }
    reducer.save(carry);
    y = next_row(y, n, fix_y);
    if (space_pressed(display)) return;
  }
}

template <class Decoder, template <bool> class Reducer>
void draw_with(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
               display::Display& display) {
  if (settings.fix_x_ratio != 0) {
    draw_lines<Decoder, Reducer<true>>(buffer, settings, carry, display, 0);
  } else {
    draw_lines<Decoder, Reducer<false>>(buffer, settings, carry, display,
                                        start_column(ScreenKind::screen8, false));
  }
}

template <class Decoder>
void draw_picture(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
                  display::Display& display) {
  switch (method_of(settings)) {
    case Method::ordered_dither:
      return draw_with<Decoder, OrderedDither>(buffer, settings, carry, display);
    case Method::carried_error:
      return draw_with<Decoder, CarriedError>(buffer, settings, carry, display);
    case Method::plain_grey:
      return draw_with<Decoder, PlainGrey>(buffer, settings, carry, display);
    case Method::dithered_grey:
      return draw_with<Decoder, DitheredGrey>(buffer, settings, carry, display);
  }
}

}  // namespace zelv::render::lines

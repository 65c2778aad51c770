#pragma once

// A SCREEN 8 or 12 line as columns: a value per source pixel spread into the columns it covers.
// With horizontal correction a pair of pixels covers 3 + 2 columns and is written as one 8-byte
// word (the 3 bytes beyond are overwritten by the next pair, or land in the row's slack); without
// it every pixel covers 2. A table maps the source value (a byte, a sum, or a level already
// computed) to its spread words.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/dump.hpp"
#include "render/geometry.hpp"
#include "screen/display.hpp"

namespace zelv::render::lines {

// SCREEN 8 and 12 lie alike: a byte a pixel.
inline constexpr ScreenLayout kLayout = layout_of(ScreenKind::screen8);
static_assert(kLayout.bytes_per_line == layout_of(ScreenKind::screen12).bytes_per_line &&
              kLayout.lines_drawn == layout_of(ScreenKind::screen12).lines_drawn);
inline constexpr int kSourceWidth = kLayout.bytes_per_line;
inline constexpr int kSourceLines = kLayout.lines_drawn;
inline constexpr int kBytesPerLine = kLayout.bytes_per_line;
// Room behind a row for the word stores.
inline constexpr int kRowStorage = screen::kScreenWidth + 8;

template <bool FixX>
inline constexpr int kColumns = FixX ? screen::kScreenWidth : 2 * kSourceWidth;

static_assert(std::endian::native == std::endian::little, "spreading stores bytes in word order");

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

}  // namespace zelv::render::lines

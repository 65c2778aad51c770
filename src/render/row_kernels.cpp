#include "render/row_kernels.hpp"

#include <array>
#include <cstddef>
#include <cstring>

#include "render/grey_rule.hpp"
#include "render/reduce.hpp"

namespace zelv::render::lines {
namespace {

// A dither matrix row twice over, so that 16 columns take one vector.
template <class T, class F>
constexpr std::array<std::array<T, 16>, 8> make_matrix_rows(F of_threshold) {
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
constexpr auto kOnAbove = make_matrix_rows<std::int8_t>([](int t) { return 31 - t; });
constexpr auto kThreshold = make_matrix_rows<std::int8_t>([](int t) { return t; });

// Carried error. A channel at level v whose accumulator is a goes through the calls of a pixel as
// a, a + v, a + 2v, ... taken mod 63, with a bit wherever the sum reached 63; so a pixel's bits
// come from a table by (v, a), and the accumulator after the pixel is (a + n v) mod 63. Only that
// last step chains from pixel to pixel.

// The bits of `calls` calls from each (v, a): call i at bit shift(i).
template <typename Shift>
constexpr std::array<std::uint32_t, 64 * 64> make_call_bits(int calls, Shift shift) {
  std::array<std::uint32_t, 64 * 64> table{};
  for (int v = 0; v < 64; ++v) {
    for (int a0 = 0; a0 < 63; ++a0) {
      std::uint32_t bits = 0;
      int a = a0;
      for (int i = 0; i < calls; ++i) {
        const int bit = a + v >= 63;
        a = a + v - 63 * bit;
        bits |= static_cast<std::uint32_t>(bit) << shift(i);
      }
      table[static_cast<std::size_t>(64 * v + a0)] = bits;
    }
  }
  return table;
}
// The six calls of a 3-column pixel (a 2-column pixel uses the first four): call i at bit
// 8 (i / 2) + 4 (i % 2), so column c of the upper row is byte c, of the lower row nibble 1 of it.
constexpr auto kCallBits = make_call_bits(6, [](int i) { return 8 * (i / 2) + 4 * (i % 2); });
// The same calls on one row: call i at byte i, so a pixel's columns are its calls.
constexpr auto kRowCallBits = make_call_bits(3, [](int i) { return 8 * i; });

// An accumulator plus up to ten calls' worth of levels, back into 0 to 62.
constexpr std::array<std::uint8_t, 63 + 10 * 63> make_mod63() {
  std::array<std::uint8_t, 63 + 10 * 63> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i % 63);
  return table;
}
constexpr auto kMod63 = make_mod63();

}  // namespace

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

template <bool FixX>
[[gnu::noinline]] void grey_dither_row(const std::uint8_t* __restrict quotient,
                                       const std::int8_t* __restrict remainder, int y,
                                       std::uint8_t* __restrict out) {
  const auto& threshold = kThreshold[static_cast<std::size_t>(y & 7)];
  for (int x = 0; x < kColumns<FixX>; x += 16) {
    for (int i = 0; i < 16; ++i) {
      const auto s =
          static_cast<std::int8_t>(remainder[x + i] + threshold[static_cast<std::size_t>(i)]);
      out[x + i] = dithered_grey_of_parts(quotient[x + i], s);
    }
  }
}

// Pair by pair: the accumulators at the odd pixel and after the pair come from the mod-63 table,
// the bits from the call table. The words stored run up to 3 bytes past a pixel's columns, into
// the next pixel's, which is stored after it; the last pair is stored exactly.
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

// One row a line, as an interlaced pair draws: a pixel is 2 or 3 calls, one a column.
template <bool FixX>
[[gnu::noinline]] void carry_row(const LineLevels& levels, Accumulators& acc, std::uint8_t* row) {
  constexpr unsigned even_calls = FixX ? 3 : 2, odd_calls = 2;
  constexpr int even_width = FixX ? 3 : 2, pair_width = even_width + 2;
  const std::uint8_t* channel[3] = {levels.green, levels.red, levels.blue};  // index bits 2, 1, 0
  unsigned a[3] = {static_cast<unsigned>(acc.green), static_cast<unsigned>(acc.red),
                   static_cast<unsigned>(acc.blue)};
  auto pair = [&](int m, std::size_t even_store, std::size_t odd_store) {
    std::uint32_t even = 0, odd = 0;
    for (int c = 0; c < 3; ++c) {
      const unsigned ve = channel[c][2 * m], vo = channel[c][2 * m + 1];
      const unsigned a_odd = kMod63[a[c] + even_calls * ve];
      const unsigned weight = 4u >> c;
      even += weight * kRowCallBits[64 * ve + a[c]];
      odd += weight * kRowCallBits[64 * vo + a_odd];
      a[c] = kMod63[a[c] + even_calls * ve + odd_calls * vo];
    }
    std::memcpy(row + pair_width * m, &even, even_store);
    std::memcpy(row + pair_width * m + even_width, &odd, odd_store);
  };
  for (int m = 0; m < kSourceWidth / 2 - 1; ++m) pair(m, 4, 4);
  pair(kSourceWidth / 2 - 1, even_width, 2);
  acc = {static_cast<int>(a[1]), static_cast<int>(a[0]), static_cast<int>(a[2])};
}

template void dither_row<true>(const std::int8_t*, const std::int8_t*, const std::int8_t*, int,
                               std::uint8_t*);
template void dither_row<false>(const std::int8_t*, const std::int8_t*, const std::int8_t*, int,
                                std::uint8_t*);
template void grey_dither_row<true>(const std::uint8_t*, const std::int8_t*, int, std::uint8_t*);
template void grey_dither_row<false>(const std::uint8_t*, const std::int8_t*, int, std::uint8_t*);
template void carry_line<true>(const LineLevels&, Accumulators&, std::uint8_t*, std::uint8_t*);
template void carry_line<false>(const LineLevels&, Accumulators&, std::uint8_t*, std::uint8_t*);
template void carry_row<true>(const LineLevels&, Accumulators&, std::uint8_t*);
template void carry_row<false>(const LineLevels&, Accumulators&, std::uint8_t*);

}  // namespace zelv::render::lines

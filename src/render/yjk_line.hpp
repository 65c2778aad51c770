#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/decode.hpp"
#include "render/grey_rule.hpp"
#include "render/levels.hpp"
#include "render/line_engine.hpp"
#include "render/spread.hpp"

// SCREEN 12 and the kinds of its layout (SCREEN 10 and 11), once their pixels are 5-bit levels.
namespace zelv::render::yjk {

using std::uint16_t;
using std::uint8_t;

// The clamped 5-bit levels of a line. The group loop takes a group's four bytes as one word and
// the pixel loop works on bytes and 16-bit lanes, so both vectorise.
struct LineLevels5 {
  alignas(16) uint8_t red[lines::kSourceWidth];
  alignas(16) uint8_t green[lines::kSourceWidth];
  alignas(16) uint8_t blue[lines::kSourceWidth];

  explicit LineLevels5(const uint8_t* __restrict source) {
    // J + 32 and K + 32 for every pixel of the group.
    alignas(16) uint8_t j[lines::kSourceWidth], k[lines::kSourceWidth];
    for (int g = 0; g < lines::kSourceWidth; g += 4) {
      std::uint32_t w;
      std::memcpy(&w, source + g, sizeof w);
      std::uint32_t kw = k_plus_32(w);
      std::uint32_t jw = j_plus_32(w);
      kw |= kw << 8;
      kw |= kw << 16;
      jw |= jw << 8;
      jw |= jw << 16;
      std::memcpy(k + g, &kw, sizeof kw);
      std::memcpy(j + g, &jw, sizeof jw);
    }
    for (int i = 0; i < lines::kSourceWidth; ++i) {
      const auto y = static_cast<uint8_t>(source[i] >> 3);
      red[i] = yjk_sum(y, j[i]);
      green[i] = yjk_sum(y, k[i]);
      blue[i] = yjk_blue(y, j[i], k[i]);
    }
  }
};

template <bool Curve>
inline constexpr auto kExpandSpread = lines::make_spread_table<32>([](int v) {
  return expand_level<Curve>(v);
});

inline uint16_t grey_sum_at(const LineLevels5& v, int i) {
  return grey_sum16(expand_linear(v.red[i]), expand_linear(v.green[i]), expand_linear(v.blue[i]));
}

// A kind of SCREEN 12's layout, reduced from the 5-bit levels its decode gives each line.
template <class Decode>
struct FiveBitLine {
  Decode decode;  // decode(source): the line's LineLevels5

  template <bool FixX, bool Curve>
  [[gnu::noinline]] void colour_planes(const uint8_t* source, uint8_t* red, uint8_t* green,
                                       uint8_t* blue) const {
    const LineLevels5 v = decode(source);
    const auto& table = kExpandSpread<Curve>;
    for (int k = 0; k < lines::kSourceWidth; k += 2) {
      lines::put_pair<FixX>(red, k, table, v.red[k], v.red[k + 1]);
      lines::put_pair<FixX>(green, k, table, v.green[k], v.green[k + 1]);
      lines::put_pair<FixX>(blue, k, table, v.blue[k], v.blue[k + 1]);
    }
  }
  template <bool FixX>
  [[gnu::noinline]] void grey_plane(const uint8_t* source, uint8_t* index) const {
    const LineLevels5 v = decode(source);
    alignas(16) uint8_t grey[lines::kSourceWidth];
    for (int i = 0; i < lines::kSourceWidth; ++i) {
      grey[i] = plain_grey16(grey_sum_at(v, i));
    }
    lines::spread<FixX>(grey, lines::kSpreadAsIs, index);
  }
  template <bool FixX>
  [[gnu::noinline]] void grey_dither_planes(const uint8_t* source, uint8_t* quotient,
                                            uint8_t* remainder) const {
    const LineLevels5 v = decode(source);
    alignas(16) uint8_t q[lines::kSourceWidth], r[lines::kSourceWidth];
    for (int i = 0; i < lines::kSourceWidth; ++i) {
      const uint16_t sum = grey_sum_at(v, i);
      q[i] = grey_quotient(sum);
      r[i] = grey_remainder(sum);
    }
    lines::spread<FixX>(q, lines::kSpreadAsIs, quotient);
    lines::spread<FixX>(r, lines::kSpreadAsIs, remainder);
  }
  template <bool Curve>
  [[gnu::noinline]] void colour_levels(const uint8_t* source, uint8_t* __restrict red,
                                       uint8_t* __restrict green, uint8_t* __restrict blue) const {
    const LineLevels5 v = decode(source);
    for (int i = 0; i < lines::kSourceWidth; ++i) {
      red[i] = expand_level<Curve>(v.red[i]);
      green[i] = expand_level<Curve>(v.green[i]);
      blue[i] = expand_level<Curve>(v.blue[i]);
    }
  }
};

}  // namespace zelv::render::yjk

#include <algorithm>

#include "render/decode.hpp"
#include "render/reduce_lines.hpp"
#include "render/render.hpp"

namespace zelv::render {
namespace {

using std::uint16_t;
using std::uint8_t;

// The clamped 5-bit levels of a line. The group loop takes a group's four bytes as one word and
// the pixel loop works on bytes and 16-bit lanes, so both vectorise.
struct LineLevels5 {
  alignas(16) uint8_t red[lines::kSourceWidth];
  alignas(16) uint8_t green[lines::kSourceWidth];
  alignas(16) uint8_t blue[lines::kSourceWidth];

  explicit LineLevels5(const uint8_t* __restrict source) {
    // J + 32 and K + 32 for every pixel of the group: a 6-bit two's complement u, plus 32, is
    // u XOR 32.
    alignas(16) uint8_t j[lines::kSourceWidth], k[lines::kSourceWidth];
    for (int g = 0; g < lines::kSourceWidth; g += 4) {
      std::uint32_t w;
      std::memcpy(&w, source + g, sizeof w);
      std::uint32_t kw = ((w & 7) | ((w >> 5) & 0x38)) ^ 32;
      std::uint32_t jw = (((w >> 16) & 7) | ((w >> 21) & 0x38)) ^ 32;
      kw |= kw << 8;
      kw |= kw << 16;
      jw |= jw << 8;
      jw |= jw << 16;
      std::memcpy(k + g, &kw, sizeof kw);
      std::memcpy(j + g, &jw, sizeof jw);
    }
    for (int i = 0; i < lines::kSourceWidth; ++i) {
      const auto y = static_cast<uint8_t>(source[i] >> 3);
      const auto r = static_cast<uint8_t>(y + j[i]), g = static_cast<uint8_t>(y + k[i]);
      red[i] = std::min<uint8_t>(r > 32 ? static_cast<uint8_t>(r - 32) : 0, 31);
      green[i] = std::min<uint8_t>(g > 32 ? static_cast<uint8_t>(g - 32) : 0, 31);
      // (5Y - 2J - K) / 4 + 24, floored, from 0 to 86: flooring differs from truncation only
      // where the clamp gives 0 anyway.
      const auto b = static_cast<uint8_t>(
          static_cast<uint16_t>(5 * y + 192 - 2 * static_cast<uint16_t>(j[i]) - k[i]) >> 2);
      blue[i] = std::min<uint8_t>(b > 24 ? static_cast<uint8_t>(b - 24) : 0, 31);
    }
  }
};

template <bool Curve>
constexpr auto kExpandSpread = lines::make_spread_table<32>([](int v) {
  return lines::expand_level<Curve>(v);
});

inline uint16_t grey_sum(const LineLevels5& v, int i) {
  return static_cast<uint16_t>(3 * lines::expand_byte<false>(v.red[i]) +
                               6 * lines::expand_byte<false>(v.green[i]) +
                               lines::expand_byte<false>(v.blue[i]));
}

struct Screen12Line {
  template <bool FixX, bool Curve>
  [[gnu::noinline]] static void colour_planes(const uint8_t* source, uint8_t* red, uint8_t* green,
                                              uint8_t* blue) {
    const LineLevels5 v(source);
    const auto& table = kExpandSpread<Curve>;
    for (int k = 0; k < lines::kSourceWidth; k += 2) {
      lines::put_pair<FixX>(red, k, table, v.red[k], v.red[k + 1]);
      lines::put_pair<FixX>(green, k, table, v.green[k], v.green[k + 1]);
      lines::put_pair<FixX>(blue, k, table, v.blue[k], v.blue[k + 1]);
    }
  }
  template <bool FixX>
  [[gnu::noinline]] static void grey_plane(const uint8_t* source, uint8_t* index) {
    const LineLevels5 v(source);
    alignas(16) uint8_t grey[lines::kSourceWidth];
    for (int i = 0; i < lines::kSourceWidth; ++i) {
      grey[i] = static_cast<uint8_t>(std::min<uint16_t>(grey_sum(v, i) / 28, 15));
    }
    lines::spread<FixX>(grey, lines::kSpreadAsIs, index);
  }
  template <bool FixX>
  [[gnu::noinline]] static void grey_dither_planes(const uint8_t* source, uint8_t* quotient,
                                                   uint8_t* remainder) {
    const LineLevels5 v(source);
    alignas(16) uint8_t q[lines::kSourceWidth], r[lines::kSourceWidth];
    for (int i = 0; i < lines::kSourceWidth; ++i) {
      const uint16_t sum = grey_sum(v, i);
      const auto fortieth = static_cast<uint16_t>(sum / 40);
      q[i] = static_cast<uint8_t>(fortieth);
      r[i] = static_cast<uint8_t>(sum - 40 * fortieth);
    }
    lines::spread<FixX>(q, lines::kSpreadAsIs, quotient);
    lines::spread<FixX>(r, lines::kSpreadAsIs, remainder);
  }
  template <bool Curve>
  [[gnu::noinline]] static void colour_levels(const uint8_t* source, uint8_t* __restrict red,
                                              uint8_t* __restrict green, uint8_t* __restrict blue) {
    const LineLevels5 v(source);
    for (int i = 0; i < lines::kSourceWidth; ++i) {
      red[i] = lines::expand_byte<Curve>(v.red[i]);
      green[i] = lines::expand_byte<Curve>(v.green[i]);
      blue[i] = lines::expand_byte<Curve>(v.blue[i]);
    }
  }
};

}  // namespace

void render_screen12(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
                     screen::Display& display) {
  lines::draw_picture<Screen12Line>(buffer, settings, carry, display);
}

}  // namespace zelv::render

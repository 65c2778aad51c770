#pragma once

#include <cstdint>

// Grey from 6-bit levels: a weighted sum, then a 28th of it (plain grey) or a 40th of it with the
// dither threshold added (dithered grey), at most 15. Stated plainly, as the per-pixel reduction
// uses it, and in the 16- and 8-bit forms of the line renderers, which keep a 40th of the sum as
// a quotient and a remainder so that a row adds its thresholds to bytes.
namespace zelv::render {

inline constexpr int kGreyRedWeight = 3;
inline constexpr int kGreyGreenWeight = 6;
inline constexpr int kGreyBlueWeight = 1;
inline constexpr int kPlainGreyDivisor = 28;
inline constexpr int kDitheredGreyDivisor = 40;
inline constexpr int kGreyTop = 15;

inline constexpr int grey_sum(int red, int green, int blue) {
  return kGreyRedWeight * red + kGreyGreenWeight * green + kGreyBlueWeight * blue;
}
inline constexpr int plain_grey(int sum) {
  const int grey = sum / kPlainGreyDivisor;
  return grey < kGreyTop ? grey : kGreyTop;
}
inline constexpr int dithered_grey(int sum, int threshold) {
  const int grey = (sum + threshold) / kDitheredGreyDivisor;
  return grey < kGreyTop ? grey : kGreyTop;
}

inline constexpr std::uint16_t grey_sum16(std::uint16_t red, std::uint16_t green,
                                          std::uint16_t blue) {
  return static_cast<std::uint16_t>(kGreyRedWeight * red + kGreyGreenWeight * green +
                                    kGreyBlueWeight * blue);
}
inline constexpr std::uint8_t plain_grey16(std::uint16_t sum) {
  const auto grey = static_cast<std::uint16_t>(sum / kPlainGreyDivisor);
  return static_cast<std::uint8_t>(grey < kGreyTop ? grey : kGreyTop);
}
inline constexpr std::uint8_t grey_quotient(std::uint16_t sum) {
  return static_cast<std::uint8_t>(sum / kDitheredGreyDivisor);
}
inline constexpr std::uint8_t grey_remainder(std::uint16_t sum) {
  return static_cast<std::uint8_t>(sum - kDitheredGreyDivisor * grey_quotient(sum));
}
// (L + t) / 40 with L = 40q + r is q - 1, q or q + 1 as r + t is below 0, below 40 or not; a sum
// from -31 to -1 truncates to 0 as well. remainder_plus_threshold is r + t.
inline constexpr std::uint8_t dithered_grey_of_parts(std::uint8_t quotient,
                                                     std::int8_t remainder_plus_threshold) {
  const auto s = remainder_plus_threshold;
  const auto above = static_cast<std::uint8_t>(quotient + (s >= 0) + (s >= kDitheredGreyDivisor));
  const std::uint8_t index = above > 0 ? static_cast<std::uint8_t>(above - 1) : 0;
  return index < kGreyTop ? index : kGreyTop;
}

namespace detail {
inline constexpr int kMaxGreySum = grey_sum(63, 63, 63);
inline constexpr int kMaxThreshold = 31;  // the dither matrix spans -31 to 31

inline constexpr bool grey_forms_hold() {
  if (grey_sum16(63, 63, 63) != kMaxGreySum) return false;
  for (int sum = 0; sum <= kMaxGreySum; ++sum) {
    const auto s16 = static_cast<std::uint16_t>(sum);
    if (plain_grey16(s16) != plain_grey(sum)) return false;
    const int q = grey_quotient(s16), r = grey_remainder(s16);
    if (q * kDitheredGreyDivisor + r != sum || r >= kDitheredGreyDivisor) return false;
    for (int t = -kMaxThreshold; t <= kMaxThreshold; ++t) {
      const auto parts =
          dithered_grey_of_parts(grey_quotient(s16), static_cast<std::int8_t>(r + t));
      if (parts != dithered_grey(sum, t)) return false;
    }
  }
  return true;
}
}  // namespace detail
static_assert(detail::grey_forms_hold());

}  // namespace zelv::render

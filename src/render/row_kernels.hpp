#pragma once

// The kernels that turn a reduced SCREEN 8 or 12 line into screen rows. They are compiled on their
// own, out of line, for both column layouts: each then becomes its own tight loop, which inlining
// them into the line loop spoiled.

#include <cstdint>

#include "render/spread.hpp"

namespace zelv::render::lines {

// Ordered dither of three planes of 6-bit levels in columns, for row y.
template <bool FixX>
void dither_row(const std::int8_t* red, const std::int8_t* green, const std::int8_t* blue, int y,
                std::uint8_t* out);

// Dithered grey of L / 40 and L % 40 in columns, for row y.
template <bool FixX>
void grey_dither_row(const std::uint8_t* quotient, const std::int8_t* remainder, int y,
                     std::uint8_t* out);

struct Accumulators {
  int red, green, blue;
};

// The 6-bit levels of one source line, channel after channel.
struct LineLevels {
  alignas(16) std::uint8_t red[kSourceWidth];
  alignas(16) std::uint8_t green[kSourceWidth];
  alignas(16) std::uint8_t blue[kSourceWidth];
};

// Carried error of one line into its upper and lower rows, in call order. Nothing is stored
// beyond the line's columns.
template <bool FixX>
void carry_line(const LineLevels& levels, Accumulators& acc, std::uint8_t* upper,
                std::uint8_t* lower);

// Carried error of one line into a single row, in call order.
template <bool FixX>
void carry_row(const LineLevels& levels, Accumulators& acc, std::uint8_t* row);

extern template void dither_row<true>(const std::int8_t*, const std::int8_t*, const std::int8_t*,
                                      int, std::uint8_t*);
extern template void dither_row<false>(const std::int8_t*, const std::int8_t*, const std::int8_t*,
                                       int, std::uint8_t*);
extern template void grey_dither_row<true>(const std::uint8_t*, const std::int8_t*, int,
                                           std::uint8_t*);
extern template void grey_dither_row<false>(const std::uint8_t*, const std::int8_t*, int,
                                            std::uint8_t*);
extern template void carry_line<true>(const LineLevels&, Accumulators&, std::uint8_t*,
                                      std::uint8_t*);
extern template void carry_line<false>(const LineLevels&, Accumulators&, std::uint8_t*,
                                       std::uint8_t*);
extern template void carry_row<true>(const LineLevels&, Accumulators&, std::uint8_t*);
extern template void carry_row<false>(const LineLevels&, Accumulators&, std::uint8_t*);

}  // namespace zelv::render::lines

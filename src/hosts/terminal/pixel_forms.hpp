#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/colour.hpp"

namespace zelv::hosts {

// Sixels are six pixels high: an image is drawn in bands of that height.
inline constexpr int kSixelBand = 6;

// Scales of the 640x400 screen: `times` > 1 enlarges, `divided_by` > 1 shrinks, pixel for pixel.
struct PixelScale {
  int times = 1;
  int divided_by = 1;
  int of(int length) const { return length * times / divided_by; }
  // The screen's pixel that a pixel at `at` of the scaled picture shows.
  int source(int at) const { return at * divided_by / times; }
  friend bool operator==(const PixelScale&, const PixelScale&) = default;
};

std::string base64(std::span<const std::uint8_t> bytes);

// A PNG by the kitty graphics protocol, in chunks of 4096 base64 bytes, shown pixel for pixel:
// kitty before 0.33 takes a side it is not given from the PNG's own size, so a picture already
// at its size keeps its aspect in every release.
std::string kitty_image(std::span<const std::uint8_t> png);
// A PNG the terminal scales: as one iTerm2 inline file into `columns` x `rows` cells, its
// aspect kept.
std::string iterm_image(std::span<const std::uint8_t> png, int columns, int rows);

// The 640x400 indices at `scale`, pixel for pixel as the sixels take them.
std::vector<std::uint8_t> scaled_indices(std::span<const std::uint8_t> indices, PixelScale scale);

// The 640x400 indices at `scale` as sixels with the palette's colours as registers, in an image
// `canvas_height` pixels high (the rows below the picture stay clear).
std::string sixel_image(std::span<const std::uint8_t> indices, std::span<const Rgb8, 16> palette,
                        PixelScale scale, int canvas_height);

}  // namespace zelv::hosts

#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zelv::display {

using PngColour = std::array<std::uint8_t, 3>;

// An 8-bit indexed (colour type 3) PNG of a width x height plane of palette indices.
std::vector<std::uint8_t> encode_indexed_png(std::span<const std::uint8_t> indices, int width,
                                             int height, std::span<const PngColour> palette);

}  // namespace zelv::display

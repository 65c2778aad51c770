#pragma once

#include <cstdint>

namespace zelv {

// One colour as files and modern screens take it: 8 bits a channel.
struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend constexpr bool operator==(const Rgb8&, const Rgb8&) = default;
};

}  // namespace zelv

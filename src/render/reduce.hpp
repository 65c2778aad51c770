#pragma once

#include <cstdint>

namespace zelv::render {

// The carried-error accumulators: one set for the whole run, never reset.
struct CarryState {
  std::int16_t carry_red = 0;
  std::int16_t carry_green = 0;
  std::int16_t carry_blue = 0;
  friend bool operator==(const CarryState&, const CarryState&) = default;
};

}  // namespace zelv::render

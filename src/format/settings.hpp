#pragma once

#include <cstdint>

namespace zelv {

// The program-wide switches; fixed before the first picture is drawn.
struct ViewSettings {
  std::int16_t fix_x_ratio = 1;
  std::int16_t fix_y_ratio = 1;
  std::int16_t write_rgb_file = 0;
  std::int16_t error_carry = 0;
  std::int16_t mono_mode = 0;  // 0 colour, 1 plain grey, 2 dithered grey
  std::int16_t use_level_curve = 1;
};

}  // namespace zelv

#pragma once

#include <cstdint>

namespace zelv {

// The grey modes of SCREEN 8 and 12; either wins over error_carry.
enum class MonoMode : std::uint8_t { off, plain_grey, dithered_grey };

// The program-wide switches; fixed before the first picture is drawn.
struct ViewSettings {
  bool fix_x_ratio = true;
  bool fix_y_ratio = true;
  bool write_rgb_file = false;
  bool error_carry = false;
  MonoMode mono_mode = MonoMode::off;
  bool use_level_curve = true;
  friend bool operator==(const ViewSettings&, const ViewSettings&) = default;
};

}  // namespace zelv

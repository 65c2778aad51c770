#pragma once

#include <cstdint>

namespace zelv {

// The grey modes of SCREEN 8 and 12; either wins over error_carry.
enum class MonoMode : std::uint8_t { off, plain_grey, dithered_grey };

// The colours of SCREEN 2 and 3 without a palette table of their own: the MSX2's power-on
// palette, or the MSX1's fixed one (the TMS9918's).
enum class Msx1Palette : std::uint8_t { msx2, msx1 };

// The sprites an export draws, as the VDP was set to show them (no register is in a dump).
enum class SpriteSize : std::uint8_t { none, size8, size8_magnified, size16, size16_magnified };

// The program-wide switches; fixed before the first picture is drawn.
struct ViewSettings {
  bool fix_x_ratio = true;
  bool fix_y_ratio = true;
  bool write_rgb_file = false;
  bool error_carry = false;
  MonoMode mono_mode = MonoMode::off;
  bool use_level_curve = true;
  Msx1Palette msx1_palette = Msx1Palette::msx2;
  SpriteSize sprites = SpriteSize::none;
  friend bool operator==(const ViewSettings&, const ViewSettings&) = default;
};

}  // namespace zelv

#include "palette/palette.hpp"

namespace zelv::palette {
namespace {

constexpr int kEntries = 16;

// MSX2 power-on palette: (red, green, blue) 3-bit levels of entries 0 to 15.
constexpr std::array<std::array<std::uint8_t, 3>, kEntries> kPowerOnLevels = {{{0, 0, 0},
                                                                               {0, 0, 0},
                                                                               {1, 6, 1},
                                                                               {3, 7, 3},
                                                                               {1, 1, 7},
                                                                               {2, 3, 7},
                                                                               {5, 1, 1},
                                                                               {2, 6, 7},
                                                                               {7, 1, 1},
                                                                               {7, 3, 3},
                                                                               {6, 6, 1},
                                                                               {6, 6, 4},
                                                                               {1, 4, 1},
                                                                               {6, 2, 5},
                                                                               {5, 5, 5},
                                                                               {7, 7, 7}}};

// FixedPalette in the MSX encoding: the eight colours of the reduction, then them at level 3.
constexpr std::array<std::uint8_t, kPaletteTableSize> kFixedPalette = {
    0x00, 0x00, 0x07, 0x00, 0x70, 0x00, 0x77, 0x00, 0x00, 0x07, 0x07, 0x07, 0x70, 0x07, 0x77, 0x07,
    0x00, 0x00, 0x03, 0x00, 0x30, 0x00, 0x33, 0x00, 0x00, 0x03, 0x03, 0x03, 0x30, 0x03, 0x33, 0x03};

// An MSX level 0..7 shows at the odd display level 2v + 1.
constexpr std::uint8_t display_level(int msx_level) {
  return static_cast<std::uint8_t>(2 * (msx_level & 7) + 1);
}

}  // namespace

RgbTable table_colours(std::span<const std::uint8_t, kPaletteTableSize> table,
                       std::size_t supplied) {
  RgbTable colours{};
  for (int i = 0; i < kEntries; ++i) {
    int red, green, blue;
    if (static_cast<std::size_t>(2 * i + 2) <= supplied) {
      const std::uint8_t b0 = table[2 * i], b1 = table[2 * i + 1];
      red = b0 >> 4;
      blue = b0;
      green = b1;
    } else {
      red = kPowerOnLevels[i][0];
      green = kPowerOnLevels[i][1];
      blue = kPowerOnLevels[i][2];
    }
    colours[3 * i] = display_level(red);
    colours[3 * i + 1] = display_level(green);
    colours[3 * i + 2] = display_level(blue);
  }
  return colours;
}

RgbTable fixed_colours(MonoMode mono_mode) {
  if (mono_mode == MonoMode::off) return table_colours(kFixedPalette, kFixedPalette.size());
  RgbTable ramp{};
  for (int i = 0; i < kEntries; ++i) {
    ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<std::uint8_t>(i);
  }
  return ramp;
}

void apply_colours(const RgbTable& colours, screen::Display& display) {
  for (int i = 0; i < kEntries; ++i) {
    display.set_palette_entry(
        static_cast<std::int16_t>(i),
        colours[3 * i] + 256u * colours[3 * i + 1] + 65536u * colours[3 * i + 2]);
  }
}

std::string palette_file_name(const std::string& base_name, char kind_character) {
  return base_name + ".PL" + kind_character;
}

std::string rgb_file_name(const std::string& base_name) { return base_name + ".rgb"; }

}  // namespace zelv::palette

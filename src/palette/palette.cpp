#include "palette/palette.hpp"

#include <algorithm>

namespace zelv::palette {
namespace {

// MSX2 power-on palette: (red, green, blue) 3-bit levels of entries 0 to 15.
constexpr MsxPalette kPowerOnColours = {{{0, 0, 0},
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

// An entry is red << 4 | blue, then green: 3-bit levels in 4-bit fields.
constexpr MsxColour entry_colour(std::uint8_t first, std::uint8_t second) {
  return {static_cast<std::uint8_t>(first >> 4 & 7), static_cast<std::uint8_t>(second & 7),
          static_cast<std::uint8_t>(first & 7)};
}

// How many bytes of the 32-byte table at `offset` the file itself supplied.
std::size_t supplied_from(std::size_t file_bytes, std::size_t offset) {
  if (file_bytes <= offset) return 0;
  return std::min(file_bytes - offset, kPaletteTableSize);
}

}  // namespace

MsxPalette table_colours(PaletteTable table, std::size_t supplied) {
  MsxPalette colours = kPowerOnColours;
  for (std::size_t i = 0; 2 * i + 2 <= std::min(supplied, table.size()); ++i) {
    colours[i] = entry_colour(table[2 * i], table[2 * i + 1]);
  }
  return colours;
}

EntryColours shown_as_they_are(const MsxPalette& msx) {
  EntryColours colours{{}, msx};
  std::transform(msx.begin(), msx.end(), colours.display.begin(), screen::display_colour);
  return colours;
}

screen::DisplayPalette fixed_colours(MonoMode mono_mode) {
  if (mono_mode == MonoMode::off) {
    return shown_as_they_are(table_colours(kFixedPalette, kFixedPalette.size())).display;
  }
  screen::DisplayPalette ramp{};
  for (std::size_t i = 0; i < ramp.size(); ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    ramp[i] = {level, level, level};
  }
  return ramp;
}

EntryColours palette_file_colours(PaletteTable file, std::size_t supplied) {
  return shown_as_they_are(table_colours(file, supplied));
}

EntryColours dump_colours(ScreenKind kind, const ImageBuffer& buffer, std::size_t file_bytes,
                          MonoMode mono_mode) {
  const KindFacts& facts = facts_of(kind);
  const PaletteTable table(buffer.data() + facts.palette_table_offset, kPaletteTableSize);
  const std::size_t supplied = supplied_from(file_bytes, facts.palette_table_offset);
  switch (facts.palette) {
    case PaletteSource::own:
      return shown_as_they_are(table_colours(table, supplied));
    case PaletteSource::table_if_valid: {
      const bool valid = supplied == kPaletteTableSize && screen2_table_valid(table.data());
      return shown_as_they_are(table_colours(table, valid ? supplied : 0));
    }
    case PaletteSource::fixed_and_own:
      return {fixed_colours(mono_mode), table_colours(table, supplied)};
    case PaletteSource::fixed:
    case PaletteSource::none:
      break;
  }
  return {fixed_colours(mono_mode), {}};
}

}  // namespace zelv::palette

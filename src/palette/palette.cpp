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

// The TMS9918A's colours as the table of MSX1 colours in Wikipedia's "List of 8-bit computer
// hardware graphics" gives them; colour 0, transparent, shows the backdrop, which no dump holds.
constexpr std::array<Rgb8, kPaletteEntries> kMsx1Colours = {{{0, 0, 0},
                                                             {0, 0, 0},
                                                             {62, 184, 73},
                                                             {116, 208, 125},
                                                             {89, 85, 224},
                                                             {128, 118, 241},
                                                             {185, 94, 81},
                                                             {101, 219, 239},
                                                             {219, 101, 89},
                                                             {255, 137, 125},
                                                             {204, 195, 94},
                                                             {222, 208, 135},
                                                             {58, 162, 65},
                                                             {183, 102, 181},
                                                             {204, 204, 204},
                                                             {255, 255, 255}}};

// The display's 4-bit level nearest an 8-bit one.
constexpr std::uint8_t display_level(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 15 + 127) / 255);
}

EntryColours msx1_entry_colours() {
  EntryColours colours{{}, kPowerOnColours, kMsx1Colours};
  std::transform(kMsx1Colours.begin(), kMsx1Colours.end(), colours.display.begin(),
                 [](const Rgb8& c) -> screen::Rgb4 {
                   return {display_level(c.red), display_level(c.green), display_level(c.blue)};
                 });
  return colours;
}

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

const std::array<Rgb8, kPaletteEntries>& msx1_colours() { return kMsx1Colours; }

MsxPalette table_colours(PaletteTable table, std::size_t supplied) {
  MsxPalette colours = kPowerOnColours;
  for (std::size_t i = 0; 2 * i + 2 <= std::min(supplied, table.size()); ++i) {
    colours[i] = entry_colour(table[2 * i], table[2 * i + 1]);
  }
  return colours;
}

EntryColours shown_as_they_are(const MsxPalette& msx) {
  EntryColours colours{{}, msx, std::nullopt};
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
                          MonoMode mono_mode, Msx1Palette msx1) {
  const KindFacts& facts = facts_of(kind);
  const PaletteTable table(buffer.data() + facts.palette_table_offset, kPaletteTableSize);
  const std::size_t supplied = supplied_from(file_bytes, facts.palette_table_offset);
  switch (facts.palette) {
    case PaletteSource::own:
      return shown_as_they_are(table_colours(table, supplied));
    case PaletteSource::table_if_valid: {
      const bool valid = supplied == kPaletteTableSize && screen2_table_valid(table.data());
      if (!valid && msx1 == Msx1Palette::msx1 && facts.msx1_colours) return msx1_entry_colours();
      return shown_as_they_are(table_colours(table, valid ? supplied : 0));
    }
    case PaletteSource::fixed_and_own:
      return {fixed_colours(mono_mode), table_colours(table, supplied), std::nullopt};
    case PaletteSource::fixed:
    case PaletteSource::none:
      break;
  }
  return {fixed_colours(mono_mode), {}, std::nullopt};
}

}  // namespace zelv::palette

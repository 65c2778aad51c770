#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "files/directory_listing.hpp"
#include "files/file_io.hpp"
#include "format/settings.hpp"
#include "screen/display.hpp"

namespace zelv::palette {

inline constexpr std::size_t kPaletteTableSize = 32;  // 16 MSX entries of 2 bytes
inline constexpr std::size_t kPaletteFileReadLimit = 48;
inline constexpr std::size_t kRgbTableSize = 48;

// The 16 colours just set: red, green, blue display levels (0..15) per entry.
using RgbTable = std::array<std::uint8_t, kRgbTableSize>;

// The display colours of an MSX palette table of which only the first `supplied` bytes are real;
// an entry not wholly supplied takes the MSX2 power-on colour.
RgbTable table_colours(std::span<const std::uint8_t, kPaletteTableSize> table,
                       std::size_t supplied);
// The FixedPalette in colour, the grey ramp in a grey mode.
RgbTable fixed_colours(MonoMode mono_mode);
// Sets the 16 display entries in entry order.
void apply_colours(const RgbTable& colours, screen::Display& display);

std::string palette_file_name(const std::string& base_name, char kind_character);
std::string rgb_file_name(const std::string& base_name);

struct PaletteFileRead {
  std::optional<std::size_t> bytes;  // nullopt: no palette file could be opened
  std::string path;                  // the file that was read
  files::IoError error;              // a read that failed after `bytes`
};
// Reads up to 48 bytes of the palette file into `dest`: the exact name first, then the same
// name without regard to case in its directory, from the run's `listings`.
PaletteFileRead read_palette_file(const std::string& name, std::span<std::uint8_t> dest,
                                  files::Listings& listings);
inline PaletteFileRead read_palette_file(const std::string& name, std::span<std::uint8_t> dest) {
  files::Listings once;
  return read_palette_file(name, dest, once);
}

enum class RgbFileResult { written, open_failed, write_failed };
// Writes the table over the file's first 48 bytes; an existing file is not truncated, a link is
// not followed, and a file this call created is removed again when it cannot be written whole.
RgbFileResult write_rgb_file(const std::string& name, const RgbTable& colours);

}  // namespace zelv::palette

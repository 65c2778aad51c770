#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "files/directory_listing.hpp"
#include "files/file_io.hpp"
#include "format/colour.hpp"
#include "format/dump.hpp"
#include "format/settings.hpp"
#include "screen/screen_model.hpp"

namespace zelv::palette {

inline constexpr std::size_t kPaletteTableSize = 32;  // 16 MSX entries of 2 bytes
inline constexpr std::size_t kPaletteFileReadLimit = 48;
inline constexpr std::size_t kRgbFileSize = 48;  // red, green, blue display levels per entry
static_assert(kRgbFileSize == 3 * kPaletteEntries);

using PaletteTable = std::span<const std::uint8_t, kPaletteTableSize>;

// The MSX colours of a palette table of which only the first `supplied` bytes are real; an entry
// not wholly supplied takes the MSX2 power-on colour.
MsxPalette table_colours(PaletteTable table, std::size_t supplied);

// What an entry's palette setup gives: the 16 colours to set on the display, and the MSX colours
// the dump's picture is in (the export's, and SCREEN 10's palette pixels).
struct EntryColours {
  screen::DisplayPalette display{};
  MsxPalette msx{};
  // The colours the export puts out where they are no MSX2 palette's (the MSX1's); else the
  // chip's of `msx`.
  std::optional<std::array<Rgb8, kPaletteEntries>> chip;
};

// The MSX1's fixed colours (the TMS9918A's), colour 0 drawn black.
const std::array<Rgb8, kPaletteEntries>& msx1_colours();

// The dump's colours as the display shows them.
EntryColours shown_as_they_are(const MsxPalette& msx);
// The FixedPalette in colour, the grey ramp in a grey mode.
screen::DisplayPalette fixed_colours(MonoMode mono_mode);
// The colours of a palette file whose first `supplied` bytes were read.
EntryColours palette_file_colours(PaletteTable file, std::size_t supplied);
// The colours of a dump of `kind` without palette file, from its own table where it has one;
// `file_bytes`: the bytes the file supplied, 0 when it was not read. `msx1`: the MSX1's colours
// for the kinds that may take them, where the dump holds no valid table.
EntryColours dump_colours(ScreenKind kind, const ImageBuffer& buffer, std::size_t file_bytes,
                          MonoMode mono_mode, Msx1Palette msx1 = Msx1Palette::msx2);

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
RgbFileResult write_rgb_file(const std::string& name, const screen::DisplayPalette& colours);

}  // namespace zelv::palette

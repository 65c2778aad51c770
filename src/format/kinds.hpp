#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Every fact of a screen kind, one row each: everything else reads them from here.
namespace zelv {

enum class ScreenKind : std::uint8_t {
  none,
  screen5,
  screen7,
  screen8,
  screen12,
  screen2,  // and SCREEN 4, which lays out its picture alike
  screen6,
  screen10,  // and SCREEN 11
  screen3,
  count,  // no kind: how many there are, which sizes every table indexed by kind
};
inline constexpr std::size_t kKindCount = static_cast<std::size_t>(ScreenKind::count);

// Where the colours shown for a dump come from.
enum class PaletteSource : std::uint8_t {
  none,
  own,             // the palette file beside the dump, else the dump's table
  table_if_valid,  // the dump's table when whole and plausible, else the power-on colours
  fixed,           // the fixed colours or the grey ramp
  fixed_and_own,   // fixed, and the dump's table for the pixels that name an entry
};

// How the exported rows come out of video memory.
enum class ExportRows : std::uint8_t {
  none,
  bytes,           // the bytes as they lie
  doubled_bytes,   // each line twice, for the 512-wide kinds' dot ratio
  patterns,        // pattern cells unfolded into 4-bit rows
  blocks,          // SCREEN 3's 4x4 blocks unfolded into 4-bit rows
  yjk,             // YJK groups as red, green, blue
  yjk_or_palette,  // as yjk, bytes with bit 3 set taking a palette entry
};

// The colours the export's pixels name.
enum class ExportColours : std::uint8_t {
  none,
  msx_palette,  // the 16 (SCREEN 6: 4) MSX colours the dump is shown in
  screen8,      // the colour of each SCREEN 8 byte
  direct,       // red, green, blue in the rows themselves
};

// How the video chip draws the kind's sprites.
enum class SpriteMode : std::uint8_t {
  none,
  one,  // one colour a sprite, in its attribute; 4 a line
  two,  // a colour a line, from the colour table before the attributes; 8 a line
};

// Where the video chip reads the sprites from: VRAM addresses of the tables' first bytes.
struct SpriteTables {
  SpriteMode mode = SpriteMode::none;
  std::size_t attributes = 0;
  std::size_t patterns = 0;
  // The palette table the sprites take their colours from where the picture takes none of it
  // (SCREEN 12); 0: the picture's own colours.
  std::size_t palette = 0;
};

struct KindFacts {
  ScreenKind kind;
  std::string_view screens;        // the SCREEN modes it is, as people name the kind: "2/4"
  std::string_view third_letters;  // the extension's third character, either case
  std::string_view name_tails;     // the extension's 2nd and 3rd characters, pairs by spaces
  // Names other tools write, by spaces, beyond .SCk, the tails, .GLk and a page's .S1k: the
  // lists of known names outside the program take them (the program takes any first two).
  std::string_view other_names;
  std::string_view page_letters;  // k of NAME.SCk whose page 1 is NAME.S1k (and NAME.Sk1)
  int bytes_per_line;             // 0: a line is no run of bytes
  int lines_drawn;
  PaletteSource palette;
  std::size_t palette_table_offset;  // buffer offset of entry 0; 0 where the dump has none
  bool run_length;                   // may be saved packed, and as a COPY picture
  int start_column;                  // the first column without horizontal correction
  int export_width;
  int export_line_repeat;
  int export_bits;  // 2, 4, 8 a pixel indexed; 24 red, green, blue
  ExportRows export_rows;
  ExportColours export_colours;
  bool msx1_colours;     // shown in the MSX1's colours when asked, where the dump has no table
  SpriteTables sprites;  // as BASIC sets the kind's SCREEN up
  // The extension letters of a SCREEN of the kind whose sprites lie elsewhere, and their tables.
  std::string_view other_sprite_letters;
  SpriteTables other_sprites;
};

namespace kind_rows {
using PS = PaletteSource;
using ER = ExportRows;
using EC = ExportColours;
using SM = SpriteMode;
// clang-format off
inline constexpr auto kRows = std::to_array<KindFacts>({
// kind                   SCREEN   letters tails    other names        pages bytes lines palette             table   packed start width repeat bits export rows         export colours   MSX1   sprites                          other sprites
  {ScreenKind::none,      "",      "",     "",      "",                "",   0,    0,    PS::none,           0,      false, 0,    0,    1,     0,   ER::none,           EC::none,        false, {SM::none, 0,      0},      "",  {}},
  {ScreenKind::screen5,   "5",     "5",    "50 51", "SR5 GE5",         "5",  128,  200,  PS::own,            0x7687, true,  32,   256,  1,     4,   ER::bytes,          EC::msx_palette, false, {SM::two,  0x7600, 0x7800}, "",  {}},
  {ScreenKind::screen7,   "7",     "7",    "70 71", "SR7 GE7",         "7",  256,  212,  PS::own,            0xFA87, true,  64,   512,  2,     4,   ER::doubled_bytes,  EC::msx_palette, false, {SM::two,  0xFA00, 0xF000}, "",  {}},
  {ScreenKind::screen8,   "8",     "8",    "80 81", "SR8 GE8",         "8",  256,  212,  PS::fixed,          0,      true,  64,   256,  1,     8,   ER::bytes,          EC::screen8,     false, {SM::two,  0xFA00, 0xF000}, "",  {}},
  {ScreenKind::screen12,  "12",    "CcSs", "12",    "SRS SRC",         "Cc", 256,  212,  PS::fixed,          0,      true,  64,   256,  1,     24,  ER::yjk,            EC::direct,      false, {SM::two,  0xFA00, 0xF000, 0xFA80}, "", {}},
  {ScreenKind::screen2,   "2/4",   "24",   "",      "",                "",   0,    192,  PS::table_if_valid, 0x1B87, false, 32,   256,  1,     4,   ER::patterns,       EC::msx_palette, true,  {SM::one,  0x1B00, 0x3800}, "4", {SM::two, 0x1E00, 0x3800}},
  {ScreenKind::screen6,   "6",     "6",    "60 61", "SR6 GE6",         "6",  128,  212,  PS::own,            0x7687, true,  64,   512,  2,     2,   ER::doubled_bytes,  EC::msx_palette, false, {SM::two,  0x7600, 0x7800}, "",  {}},
  {ScreenKind::screen10,  "10/11", "AaBb", "10 11", "SRA SRB",         "Aa", 256,  212,  PS::fixed_and_own,  0xFA87, true,  64,   256,  1,     24,  ER::yjk_or_palette, EC::direct,      false, {SM::two,  0xFA00, 0xF000}, "",  {}},
  {ScreenKind::screen3,   "3",     "3",    "",      "",                "",   0,    192,  PS::table_if_valid, 0x2027, false, 32,   256,  1,     4,   ER::blocks,         EC::msx_palette, true,  {SM::one,  0x1B00, 0x3800}, "",  {}},
});
// clang-format on
}  // namespace kind_rows
inline constexpr const auto& kKinds = kind_rows::kRows;
static_assert(kKinds.size() == kKindCount, "one row a kind");

inline constexpr const KindFacts& facts_of(ScreenKind kind) {
  const auto row = static_cast<std::size_t>(kind);
  return kKinds[row < kKinds.size() ? row : 0];
}

namespace detail {
constexpr bool rows_in_kind_order() {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::rows_in_kind_order(), "kKinds is indexed by ScreenKind");

// How one kind lies in video memory.
struct ScreenLayout {
  int bytes_per_line;
  int lines_drawn;
  std::size_t palette_table_offset;
};

inline constexpr ScreenLayout layout_of(ScreenKind kind) {
  const KindFacts& facts = facts_of(kind);
  return {facts.bytes_per_line, facts.lines_drawn, facts.palette_table_offset};
}

// The sprite tables of a dump of `kind` whose extension's kind letter is `letter`.
inline constexpr SpriteTables sprite_tables(ScreenKind kind, char letter) {
  const KindFacts& facts = facts_of(kind);
  const bool other =
      letter != '\0' && facts.other_sprite_letters.find(letter) != std::string_view::npos;
  return other ? facts.other_sprites : facts.sprites;
}

inline constexpr bool has_own_palette(ScreenKind kind) {
  return facts_of(kind).palette == PaletteSource::own;
}

// The names real tools write first (`.S12`, `.S10`, a page `.S70`), by the extension's second and
// third characters; every other name by its third character alone.
inline constexpr ScreenKind kind_from_extension(std::string_view extension) {
  if (extension.size() < 3) return ScreenKind::none;
  const std::string_view tail = extension.substr(1, 2);
  for (const KindFacts& facts : kKinds) {
    for (std::size_t at = 0; at + 2 <= facts.name_tails.size(); at += 3) {
      if (facts.name_tails.substr(at, 2) == tail) return facts.kind;
    }
  }
  for (const KindFacts& facts : kKinds) {
    if (facts.third_letters.find(extension[2]) != std::string_view::npos) return facts.kind;
  }
  return ScreenKind::none;
}

// The character naming the kind in the extension, which the palette file's name takes: the k of a
// page's name `.Sk0` or `.Sk1`, else the third.
inline constexpr char kind_letter(std::string_view extension) {
  if (extension.size() < 3) return '\0';
  const bool page = (extension[2] == '0' || extension[2] == '1') &&
                    kind_from_extension(extension) != ScreenKind::none;
  return page ? extension[1] : extension[2];
}

// A bitmap kind: its lines are runs of bytes, which may be packed or saved by COPY.
inline constexpr bool bitmap_kind(ScreenKind kind) { return facts_of(kind).bytes_per_line != 0; }

// Bits of one pixel in the kind's bytes (SCREEN 10 to 12: a byte, in groups of four).
inline constexpr int pixel_bits(ScreenKind kind) {
  const KindFacts& facts = facts_of(kind);
  return facts.export_width == 0 ? 0 : 8 * facts.bytes_per_line / facts.export_width;
}

}  // namespace zelv

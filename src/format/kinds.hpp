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
};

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

enum class Renderer : std::uint8_t {
  none,
  screen5,
  screen7,
  screen8,
  screen12,
  screen2,
  screen6,
  screen10
};

struct KindFacts {
  ScreenKind kind;
  std::string_view third_letters;  // the extension's third character, either case
  int bytes_per_line;              // 0: a line is no run of bytes
  int lines_drawn;
  PaletteSource palette;
  std::size_t palette_table_offset;  // buffer offset of entry 0; 0 where the dump has none
  bool run_length;                   // may be saved packed
  int start_column;                  // the first column without horizontal correction
  int export_width;
  int export_line_repeat;
  int export_bits;  // 2, 4, 8 a pixel indexed; 24 red, green, blue
  ExportRows export_rows;
  ExportColours export_colours;
  Renderer renderer;
};

namespace kind_rows {
using PS = PaletteSource;
using ER = ExportRows;
using EC = ExportColours;
// clang-format off
inline constexpr std::array<KindFacts, 8> kRows = {{
// kind                  letters bytes lines palette             table   packed start width repeat bits export rows         export colours   renderer
  {ScreenKind::none,     "",     0,    0,    PS::none,           0,      false, 0,    0,    1,     0,   ER::none,           EC::none,        Renderer::none},
  {ScreenKind::screen5,  "5",    128,  200,  PS::own,            0x7687, false, 32,   256,  1,     4,   ER::bytes,          EC::msx_palette, Renderer::screen5},
  {ScreenKind::screen7,  "7",    256,  212,  PS::own,            0xFA87, false, 64,   512,  2,     4,   ER::doubled_bytes,  EC::msx_palette, Renderer::screen7},
  {ScreenKind::screen8,  "8",    256,  212,  PS::fixed,          0,      true,  64,   256,  1,     8,   ER::bytes,          EC::screen8,     Renderer::screen8},
  {ScreenKind::screen12, "CcSs", 256,  212,  PS::fixed,          0,      true,  64,   256,  1,     24,  ER::yjk,            EC::direct,      Renderer::screen12},
  {ScreenKind::screen2,  "24",   0,    192,  PS::table_if_valid, 0x1B87, false, 32,   256,  1,     4,   ER::patterns,       EC::msx_palette, Renderer::screen2},
  {ScreenKind::screen6,  "6",    128,  212,  PS::own,            0x7687, false, 64,   512,  2,     2,   ER::doubled_bytes,  EC::msx_palette, Renderer::screen6},
  {ScreenKind::screen10, "AaBb", 256,  212,  PS::fixed_and_own,  0xFA87, false, 64,   256,  1,     24,  ER::yjk_or_palette, EC::direct,      Renderer::screen10},
}};
// clang-format on
}  // namespace kind_rows
inline constexpr const std::array<KindFacts, 8>& kKinds = kind_rows::kRows;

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

inline constexpr bool has_own_palette(ScreenKind kind) {
  return facts_of(kind).palette == PaletteSource::own;
}

// The kind is chosen by the third character of the extension alone.
inline constexpr ScreenKind kind_from_extension(std::string_view extension) {
  if (extension.size() < 3) return ScreenKind::none;
  for (const KindFacts& facts : kKinds) {
    if (facts.third_letters.find(extension[2]) != std::string_view::npos) return facts.kind;
  }
  return ScreenKind::none;
}

}  // namespace zelv

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelv {

// The first 64168 bytes of a BSAVE file, header included: offset 7 + v is VRAM address v.
inline constexpr std::size_t kImageBufferSize = 64168;
inline constexpr std::size_t kBsaveHeaderSize = 7;
using ImageBuffer = std::array<std::uint8_t, kImageBufferSize>;

// The 3-bit (red, green, blue) levels of the 16 entries of an MSX palette.
using PaletteLevels = std::array<std::uint8_t, 48>;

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

// How one kind lies in video memory: the one table of line sizes.
struct ScreenLayout {
  int bytes_per_line;
  int lines_drawn;
  std::size_t palette_table_offset;  // buffer offset of entry 0; 0 where the dump has none
};

inline constexpr ScreenLayout layout_of(ScreenKind kind) {
  switch (kind) {
    case ScreenKind::screen5:  // 256x212, 4 bits a pixel; only 200 lines are drawn
      return {128, 200, 0x7687};
    case ScreenKind::screen7:  // 512x212, 4 bits a pixel
      return {256, 212, 0xFA87};
    case ScreenKind::screen8:  // 256x212, GGGRRRBB
      return {256, 212, 0};
    case ScreenKind::screen12:  // 256x212, YJK in groups of four bytes
      return {256, 212, 0};
    case ScreenKind::screen2:  // 256x192 of 8x8 patterns; a line is no run of bytes
      return {0, 192, 0x1B87};
    case ScreenKind::screen6:  // 512x212, 2 bits a pixel
      return {128, 212, 0x7687};
    case ScreenKind::screen10:  // SCREEN 12's layout, bit 3 choosing YJK or a palette entry
      return {256, 212, 0xFA87};
    case ScreenKind::none:
      break;
  }
  return {0, 0, 0};
}

inline constexpr bool has_own_palette(ScreenKind kind) {
  return kind == ScreenKind::screen5 || kind == ScreenKind::screen7 || kind == ScreenKind::screen6;
}

// The kinds whose display colours are the dump's own, in one form or another.
inline constexpr bool shows_msx_palette(ScreenKind kind) {
  return has_own_palette(kind) || kind == ScreenKind::screen2;
}

// SCREEN 2's table comes without palette file: it counts only when whole and plausible.
inline constexpr std::size_t kScreen2TableSize = 32;
inline constexpr bool screen2_table_valid(const std::uint8_t* table) {
  bool any = false;
  for (std::size_t i = 0; i < kScreen2TableSize; i += 2) {
    if ((table[i] & 0x88) != 0 || (table[i + 1] & 0xF8) != 0) return false;
    any = any || table[i] != 0 || table[i + 1] != 0;
  }
  return any;
}

// The kind is chosen by the third character of the extension alone.
inline constexpr ScreenKind kind_from_extension(std::string_view extension) {
  if (extension.size() < 3) return ScreenKind::none;
  switch (extension[2]) {
    case '5':
      return ScreenKind::screen5;
    case '7':
      return ScreenKind::screen7;
    case '8':
      return ScreenKind::screen8;
    case 'C':
    case 'c':
    case 'S':
    case 's':
      return ScreenKind::screen12;
    case '2':
    case '4':
      return ScreenKind::screen2;
    case '6':
      return ScreenKind::screen6;
    case 'A':
    case 'a':
    case 'B':
    case 'b':
      return ScreenKind::screen10;
    default:
      return ScreenKind::none;
  }
}

// Identifier and start address: the bytes the header test looks at.
inline constexpr std::size_t kTestedHeaderBytes = 3;

// A BSAVE file saved from VRAM address 0: 0xFE, then a start address of 0. A file that ends before
// them has no header, whatever the cleared buffer holds there.
inline constexpr bool header_ok(const ImageBuffer& buffer, std::size_t file_bytes) {
  return file_bytes >= kTestedHeaderBytes && buffer[0] == 0xFE && buffer[1] == 0 && buffer[2] == 0;
}

}  // namespace zelv

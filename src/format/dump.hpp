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

enum class ScreenKind : std::uint8_t { none, screen5, screen7, screen8, screen12 };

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
    case ScreenKind::none:
      break;
  }
  return {0, 0, 0};
}

inline constexpr bool has_own_palette(ScreenKind kind) {
  return kind == ScreenKind::screen5 || kind == ScreenKind::screen7;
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

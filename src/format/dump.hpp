#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "format/kinds.hpp"

namespace zelv {

// The first 64168 bytes of a BSAVE file, header included: offset 7 + v is VRAM address v.
inline constexpr std::size_t kImageBufferSize = 64168;
inline constexpr std::size_t kBsaveHeaderSize = 7;
using ImageBuffer = std::array<std::uint8_t, kImageBufferSize>;

namespace detail {
// Every row's lines and palette table lie inside the buffer, and its exported rows are whole bytes.
constexpr bool kinds_fit_the_buffer() {
  for (const KindFacts& facts : kKinds) {
    const auto lines_end = kBsaveHeaderSize + static_cast<std::size_t>(facts.bytes_per_line) *
                                                  static_cast<std::size_t>(facts.lines_drawn);
    if (lines_end > kImageBufferSize || facts.palette_table_offset + 32 > kImageBufferSize) {
      return false;
    }
    if (facts.export_width * facts.export_bits % 8 != 0) return false;
    // The sprite tables, mode 2's colour table 512 bytes before the attributes, and the sprites'
    // palette table.
    for (const SpriteTables& sprites : {facts.sprites, facts.other_sprites}) {
      if (sprites.mode == SpriteMode::none) continue;
      if (kBsaveHeaderSize + sprites.attributes + 128 > kImageBufferSize ||
          kBsaveHeaderSize + sprites.patterns + 2048 > kImageBufferSize ||
          (sprites.mode == SpriteMode::two && sprites.attributes < 512) ||
          kBsaveHeaderSize + sprites.palette + 32 > kImageBufferSize) {
        return false;
      }
    }
  }
  return true;
}
}  // namespace detail
static_assert(detail::kinds_fit_the_buffer());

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

// Identifier and start address: the bytes the header test looks at.
inline constexpr std::size_t kTestedHeaderBytes = 3;

// A BSAVE file saved from VRAM address 0: 0xFE, then a start address of 0. A file that ends before
// them has no header, whatever the cleared buffer holds there.
inline constexpr bool header_ok(const ImageBuffer& buffer, std::size_t file_bytes) {
  return file_bytes >= kTestedHeaderBytes && buffer[0] == 0xFE && buffer[1] == 0 && buffer[2] == 0;
}

// The last VRAM address the header says the file holds: 16 bits, low byte first.
inline constexpr std::size_t kEndAddressOffset = 3;
inline constexpr std::size_t end_address(const std::uint8_t* header) {
  return static_cast<std::size_t>(header[kEndAddressOffset] | header[kEndAddressOffset + 1] << 8);
}
inline constexpr void set_end_address(std::uint8_t* header, std::size_t end) {
  header[kEndAddressOffset] = static_cast<std::uint8_t>(end & 0xFF);
  header[kEndAddressOffset + 1] = static_cast<std::uint8_t>(end >> 8 & 0xFF);
}

}  // namespace zelv

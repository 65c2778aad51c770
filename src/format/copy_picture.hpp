#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "format/dump.hpp"

// A part of the screen saved by BASIC's COPY ... TO "file": a width and a height (16 bits each,
// low byte first), then the pixels row after row as the kind packs them, with no padding between
// rows. Laid out as the kind's dump, it is drawn and exported as the top-left of a picture.
namespace zelv {

inline constexpr std::size_t kCopyHeaderSize = 4;
inline constexpr int kCopyMaxLines = 212;

struct CopyShape {
  int width;
  int height;
};

inline constexpr std::size_t copy_pixel_bytes(ScreenKind kind, CopyShape shape) {
  const auto bits = static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height) *
                    static_cast<std::size_t>(pixel_bits(kind));
  return (bits + 7) / 8;
}

// The shape of a COPY picture of a bitmap kind: its width and height in range and the file
// exactly as long as they say.
inline constexpr std::optional<CopyShape> copy_picture_shape(ScreenKind kind,
                                                             std::span<const std::uint8_t> file) {
  if (!bitmap_kind(kind) || file.size() < kCopyHeaderSize) return std::nullopt;
  const CopyShape shape{file[0] | file[1] << 8, file[2] | file[3] << 8};
  if (shape.width < 1 || shape.width > facts_of(kind).export_width || shape.height < 1 ||
      shape.height > kCopyMaxLines) {
    return std::nullopt;
  }
  if (file.size() != kCopyHeaderSize + copy_pixel_bytes(kind, shape)) return std::nullopt;
  return shape;
}

// The pixels at their places in the kind's lines, behind a header of a dump of all the lines; the
// rest of the buffer cleared. `file` must not lie in `buffer`.
inline void place_copy_picture(ScreenKind kind, CopyShape shape, std::span<const std::uint8_t> file,
                               ImageBuffer& buffer) {
  std::fill(buffer.begin(), buffer.end(), 0);
  buffer[0] = 0xFE;
  const auto line_bytes = static_cast<std::size_t>(facts_of(kind).bytes_per_line);
  set_end_address(buffer.data(), line_bytes * kCopyMaxLines - 1);
  const std::uint8_t* pixels = file.data() + kCopyHeaderSize;
  std::uint8_t* vram = buffer.data() + kBsaveHeaderSize;
  const auto bits = static_cast<std::size_t>(pixel_bits(kind));
  const auto width = static_cast<std::size_t>(shape.width);
  if (bits == 8) {
    for (std::size_t y = 0; y < static_cast<std::size_t>(shape.height); ++y) {
      std::copy_n(pixels + y * width, width, vram + y * line_bytes);
    }
    return;
  }
  // The left pixel in the high bits, in the file as on the screen.
  const unsigned mask = (1u << bits) - 1;
  std::size_t at = 0;  // bit of the file's pixel stream
  for (std::size_t y = 0; y < static_cast<std::size_t>(shape.height); ++y) {
    std::uint8_t* line = vram + y * line_bytes;
    for (std::size_t x = 0; x < width; ++x, at += bits) {
      const unsigned v = pixels[at / 8] >> (8 - bits - at % 8) & mask;
      const std::size_t to = x * bits;
      line[to / 8] = static_cast<std::uint8_t>(line[to / 8] | v << (8 - bits - to % 8));
    }
  }
}

}  // namespace zelv

#include "render/sprites.hpp"

#include <algorithm>

namespace zelv::render {
namespace {

constexpr int kPlanes = 32;
constexpr int kDots = 256;  // sprites lie on the chip's 256 dots a line, whatever the picture's
constexpr std::size_t kAttributeBytes = 4 * kPlanes;
constexpr std::size_t kPatternBytes = 256 * 8;
// Mode 2's colour table: 16 lines of each plane, just before the attributes.
constexpr std::size_t kColourTableBefore = 16 * kPlanes;

// A line's colour byte in mode 2, and mode 1's attribute colour: EC in bit 7, CC in bit 6.
constexpr std::uint8_t kEarlyClock = 0x80;
constexpr std::uint8_t kColourCombine = 0x40;

struct ModeRules {
  int terminator;  // a vertical position that ends the attribute table
  int per_line;    // sprites shown on one line; later planes are not
};
constexpr ModeRules rules_of(SpriteMode mode) {
  return mode == SpriteMode::one ? ModeRules{208, 4} : ModeRules{216, 8};
}

struct SpriteGeometry {
  int pattern_dots;  // 8 or 16
  int magnify;       // 1 or 2
};
constexpr SpriteGeometry geometry_of(SpriteSize size) {
  switch (size) {
    case SpriteSize::size8:
      return {8, 1};
    case SpriteSize::size8_magnified:
      return {8, 2};
    case SpriteSize::size16_magnified:
      return {16, 2};
    case SpriteSize::size16:
    case SpriteSize::none:
      break;
  }
  return {16, 1};
}

// SCREEN 8's sprites take fixed colours of their own, as the V9938 data book lists them (green,
// red, blue 3-bit levels), each a byte of the picture's colours: blue's levels 0, 2 and 7 are
// its 2-bit 0, 1 and 3.
constexpr std::uint8_t screen8_byte(int green, int red, int blue) {
  return static_cast<std::uint8_t>(green << 5 | red << 2 | (blue == 7 ? 3 : blue / 2));
}
constexpr std::array<std::uint8_t, kPaletteEntries> kScreen8SpriteBytes = {
    screen8_byte(0, 0, 0), screen8_byte(0, 0, 2), screen8_byte(0, 3, 0), screen8_byte(0, 3, 2),
    screen8_byte(3, 0, 0), screen8_byte(3, 0, 2), screen8_byte(3, 3, 0), screen8_byte(3, 3, 2),
    screen8_byte(4, 7, 2), screen8_byte(0, 0, 7), screen8_byte(0, 7, 0), screen8_byte(0, 7, 7),
    screen8_byte(7, 0, 0), screen8_byte(7, 0, 7), screen8_byte(7, 7, 0), screen8_byte(7, 7, 7)};

constexpr int kNoSprite = -1;
using DotLine = std::array<int, kDots>;

// The colour code each dot of the line takes from the sprites, or kNoSprite.
class LineComposer {
 public:
  LineComposer(const std::uint8_t* vram, const SpriteTables& tables, SpriteSize size)
      : vram_(vram), tables_(tables), rules_(rules_of(tables.mode)), geometry_(geometry_of(size)) {}

  void compose(int line, DotLine& dots) const {
    dots.fill(kNoSprite);
    std::array<bool, kDots> closed{};  // mode 2: a second sprite with CC 0 ended the dot's OR
    const int height = geometry_.pattern_dots * geometry_.magnify;
    int shown = 0;
    bool linked = false;  // a sprite with CC 0 lies on the line above the planes still to come
    for (int plane = 0; plane < kPlanes; ++plane) {
      const std::uint8_t* attribute = vram_ + tables_.attributes + 4 * std::size_t(plane);
      if (attribute[0] == rules_.terminator) break;
      // Vertical position y puts the sprite's first line on line y + 1, counted modulo 256.
      const int dy = (line - attribute[0] - 1) & 0xFF;
      if (dy >= height) continue;
      if (shown == rules_.per_line) break;
      ++shown;
      const int row = dy / geometry_.magnify;
      const std::uint8_t colour_byte = tables_.mode == SpriteMode::one
                                           ? attribute[3]
                                           : vram_[tables_.attributes - kColourTableBefore +
                                                   16 * std::size_t(plane) + std::size_t(row)];
      const bool combine = tables_.mode == SpriteMode::two && (colour_byte & kColourCombine) != 0;
      // A line with CC 1 shows only under a sprite of a lower plane with CC 0 on the same line.
      if (combine && !linked) continue;
      linked = linked || !combine;
      const int colour = colour_byte & 0x0F;
      std::size_t name = attribute[2];
      if (geometry_.pattern_dots == 16) name &= 0xFC;
      const std::uint8_t* pattern = vram_ + tables_.patterns + 8 * name + std::size_t(row);
      // 16 dots: the left column's 16 bytes, then the right one's.
      const unsigned bits =
          static_cast<unsigned>(pattern[0] << 8 | (geometry_.pattern_dots == 16 ? pattern[16] : 0));
      const int left = attribute[1] - ((colour_byte & kEarlyClock) != 0 ? 32 : 0);
      for (int d = 0; d < geometry_.pattern_dots * geometry_.magnify; ++d) {
        const int x = left + d;
        if (x < 0 || x >= kDots || (bits & (0x8000u >> (d / geometry_.magnify))) == 0) continue;
        int& dot = dots[static_cast<std::size_t>(x)];
        if (dot == kNoSprite) {
          // Colour 0 is transparent: a sprite below may still show there.
          if (colour != 0) dot = colour;
        } else if (!combine) {
          closed[static_cast<std::size_t>(x)] = true;
        } else if (!closed[static_cast<std::size_t>(x)]) {
          dot |= colour;
        }
      }
    }
  }

 private:
  const std::uint8_t* vram_;
  SpriteTables tables_;
  ModeRules rules_;
  SpriteGeometry geometry_;
};

void put_dots(const DotLine& dots, const PictureShape& shape, std::uint8_t* row,
              const std::array<Rgb8, kPaletteEntries>& colours) {
  const int width = shape.width / kDots;
  for (int x = 0; x < kDots; ++x) {
    const int code = dots[static_cast<std::size_t>(x)];
    if (code == kNoSprite) continue;
    for (int k = 0; k < width; ++k) {
      const auto at = static_cast<std::size_t>(x * width + k);
      switch (shape.bits_per_pixel) {
        case 24: {
          const Rgb8& c = colours[static_cast<std::size_t>(code)];
          row[3 * at] = c.red;
          row[3 * at + 1] = c.green;
          row[3 * at + 2] = c.blue;
          break;
        }
        case 8:
          row[at] = kScreen8SpriteBytes[static_cast<std::size_t>(code)];
          break;
        case 4: {
          const int shift = (at & 1) != 0 ? 0 : 4;
          row[at / 2] = static_cast<std::uint8_t>((row[at / 2] & ~(0x0F << shift)) | code << shift);
          break;
        }
        case 2: {
          // SCREEN 6: a sprite dot is two pixels, bits 3 and 2 of its code the left, 1 and 0 the
          // right.
          const int value = k == 0 ? code >> 2 : code & 3;
          const int shift = 6 - 2 * static_cast<int>(at & 3);
          row[at / 4] = static_cast<std::uint8_t>((row[at / 4] & ~(3 << shift)) | value << shift);
          break;
        }
        default:
          return;
      }
    }
  }
}

}  // namespace

bool holds_sprite_tables(const ImageBuffer& buffer, std::size_t file_bytes,
                         const SpriteTables& tables) {
  if (tables.mode == SpriteMode::none) return false;
  const std::size_t end =
      std::max(tables.attributes + kAttributeBytes, tables.patterns + kPatternBytes);
  return file_bytes >= kBsaveHeaderSize + end && end_address(buffer.data()) + 1 >= end &&
         kBsaveHeaderSize + end <= buffer.size();
}

void draw_sprites(const ImageBuffer& buffer, const SpriteTables& tables, SpriteSize size,
                  const PictureShape& shape, int line_repeat, std::span<std::uint8_t> rows,
                  const std::array<Rgb8, kPaletteEntries>& colours) {
  if (shape.width < kDots || line_repeat < 1) return;
  const LineComposer composer(buffer.data() + kBsaveHeaderSize, tables, size);
  DotLine dots{};
  const std::size_t row_bytes = shape.row_bytes();
  for (int line = 0; line < shape.height / line_repeat; ++line) {
    composer.compose(line, dots);
    for (int r = 0; r < line_repeat; ++r) {
      const auto at = static_cast<std::size_t>(line * line_repeat + r) * row_bytes;
      put_dots(dots, shape, rows.data() + at, colours);
    }
  }
}

}  // namespace zelv::render

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "format/colour.hpp"
#include "format/dump.hpp"
#include "format/kinds.hpp"
#include "format/settings.hpp"
#include "render/picture.hpp"

// The sprites the video chip puts out over the picture, from the tables a dump of the whole video
// memory holds. Only the export draws them: the PC-98 program never did.
namespace zelv::render {

// Whether the first `file_bytes` of the buffer, by its header's end address too, hold the
// sprite tables whole.
bool holds_sprite_tables(const ImageBuffer& buffer, std::size_t file_bytes,
                         const SpriteTables& tables);

// Draws the sprites of the dump's tables over the exported rows of `shape` (2- or 4-bit indices,
// SCREEN 8's bytes, or red, green, blue; a sprite dot as wide as `shape.width` / 256 pixels and
// `line_repeat` rows high). `colours`: what a colour code is in red, green, blue.
void draw_sprites(const ImageBuffer& buffer, const SpriteTables& tables, SpriteSize size,
                  const PictureShape& shape, int line_repeat, std::span<std::uint8_t> rows,
                  const std::array<Rgb8, kPaletteEntries>& colours);

}  // namespace zelv::render

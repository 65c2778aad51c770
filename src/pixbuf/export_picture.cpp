#include "pixbuf/export_picture.hpp"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "entry/entry_picture.hpp"

namespace zelv::pixbuf {
namespace {

std::vector<std::uint8_t> rgb_rows(const render::PictureShape& shape,
                                   std::vector<std::uint8_t>& rows, std::span<const Rgb8> colours) {
  if (shape.direct_colour()) return std::move(rows);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(shape.width) *
                                static_cast<std::size_t>(shape.height) * 3);
  const int depth = shape.bits_per_pixel;
  const int per_byte = 8 / depth;
  const unsigned mask = (1u << depth) - 1;
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < shape.height; ++y) {
    const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * shape.row_bytes();
    for (int x = 0; x < shape.width; x += per_byte) {
      const unsigned byte = *row++;
      const int pixels = std::min(per_byte, shape.width - x);
      for (int k = 0, shift = 8 - depth; k < pixels; ++k, shift -= depth) {
        const Rgb8& colour = colours[(byte >> shift) & mask];
        *out++ = colour.red;
        *out++ = colour.green;
        *out++ = colour.blue;
      }
    }
  }
  return rgb;
}

}  // namespace

RgbPicture export_picture(const std::vector<std::uint8_t>& file, const std::string& path,
                          ScreenKind unnamed_kind) {
  const auto page0 = std::make_unique<ImageBuffer>();
  std::unique_ptr<ImageBuffer> page1;
  const entry::Pages pages{*page0, page1};
  files::Listings listings;
  const entry::EntryPicture entry =
      entry::load_entry({path, entry::Bytes(file), unnamed_kind}, pages, listings, {});
  if (entry.kind == ScreenKind::none || !entry.picture) return {};
  std::vector<Rgb8> palette;
  std::vector<std::uint8_t> rows;
  const render::PictureShape shape = entry::entry_rows(entry, pages, palette, rows);
  if (shape.width == 0) return {};
  return {shape.width, shape.height, rgb_rows(shape, rows, palette)};
}

}  // namespace zelv::pixbuf

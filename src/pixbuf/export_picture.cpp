#include "pixbuf/export_picture.hpp"

#include <memory>
#include <span>

#include "entry/entry_picture.hpp"

namespace zelv::pixbuf {
namespace {

std::vector<std::uint8_t> rgb_rows(const render::PictureShape& shape,
                                   std::span<const std::uint8_t> rows,
                                   std::span<const Rgb8> colours) {
  if (shape.direct_colour()) return {rows.begin(), rows.end()};
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height) * 3);
  const int depth = shape.bits_per_pixel;
  const int per_byte = 8 / depth;
  const unsigned mask = (1u << depth) - 1;
  for (int y = 0; y < shape.height; ++y) {
    const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * shape.row_bytes();
    for (int x = 0; x < shape.width; ++x) {
      const int shift = 8 - depth * (x % per_byte + 1);
      const Rgb8& colour = colours[(row[x / per_byte] >> shift) & mask];
      rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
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

#include "pixbuf/export_picture.hpp"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "entry/entry_picture.hpp"

namespace zelv::pixbuf {
namespace {

// The rows of a picture of `Depth` bits a pixel in RGB. Each byte's pixels are looked up at once,
// in a table of the 256 values a byte takes: a thumbnail draws every pixel of the picture.
template <int Depth>
void rgb_of_bytes(const render::PictureShape& shape, const std::vector<std::uint8_t>& rows,
                  std::span<const Rgb8> colours, std::uint8_t* out) {
  constexpr int kPerByte = 8 / Depth;
  constexpr std::size_t kByteRgb = static_cast<std::size_t>(kPerByte) * 3;
  constexpr unsigned kMask = (1u << Depth) - 1;
  std::vector<std::uint8_t> table(256 * kByteRgb);
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint8_t* pixel = table.data() + byte * kByteRgb;
    for (int k = 0, shift = 8 - Depth; k < kPerByte; ++k, shift -= Depth) {
      // A value no pixel of the picture takes may lie past the palette's end.
      const std::size_t index = (byte >> shift) & kMask;
      const Rgb8 colour = index < colours.size() ? colours[index] : Rgb8{};
      *pixel++ = colour.red;
      *pixel++ = colour.green;
      *pixel++ = colour.blue;
    }
  }
  const int whole = shape.width / kPerByte;
  const std::size_t rest = static_cast<std::size_t>(shape.width % kPerByte) * 3;
  for (int y = 0; y < shape.height; ++y) {
    const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * shape.row_bytes();
    for (int x = 0; x < whole; ++x, out += kByteRgb) {
      std::copy_n(table.data() + *row++ * kByteRgb, kByteRgb, out);
    }
    if (rest != 0) {
      std::copy_n(table.data() + *row * kByteRgb, rest, out);
      out += rest;
    }
  }
}

std::vector<std::uint8_t> rgb_rows(const render::PictureShape& shape,
                                   std::vector<std::uint8_t>& rows, std::span<const Rgb8> colours) {
  if (shape.direct_colour()) return std::move(rows);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(shape.width) *
                                static_cast<std::size_t>(shape.height) * 3);
  switch (shape.bits_per_pixel) {
    case 1:
      rgb_of_bytes<1>(shape, rows, colours, rgb.data());
      break;
    case 2:
      rgb_of_bytes<2>(shape, rows, colours, rgb.data());
      break;
    case 4:
      rgb_of_bytes<4>(shape, rows, colours, rgb.data());
      break;
    default:
      rgb_of_bytes<8>(shape, rows, colours, rgb.data());
      break;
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

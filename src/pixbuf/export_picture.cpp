#include "pixbuf/export_picture.hpp"

#include <algorithm>
#include <memory>

#include "format/run_length.hpp"
#include "palette/palette.hpp"
#include "render/picture.hpp"

namespace zelv::pixbuf {
namespace {

// The colours the viewer gives the dump's picture: its palette file's where it has one.
palette::EntryColours picture_colours(ScreenKind kind, const ImageBuffer& buffer,
                                      std::size_t file_bytes,
                                      std::optional<std::span<const std::uint8_t>> palette_file) {
  if (has_own_palette(kind) && palette_file) {
    std::array<std::uint8_t, palette::kPaletteTableSize> own{};
    const std::size_t bytes = std::min(palette_file->size(), own.size());
    std::copy_n(palette_file->begin(), bytes, own.begin());
    return palette::palette_file_colours(palette::PaletteTable(own), bytes);
  }
  return palette::dump_colours(kind, buffer, file_bytes, MonoMode::off);
}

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

// The export's own steps: the dump placed as the viewer loads it, its colours, its picture.
RgbPicture export_picture(ScreenKind kind, std::span<const std::uint8_t> file,
                          std::optional<std::span<const std::uint8_t>> palette_file) {
  const auto buffer = std::make_unique<ImageBuffer>();
  const std::size_t file_bytes = place_dump(file, kind, *buffer);
  if (kind == ScreenKind::none || !header_ok(*buffer, file_bytes)) return {};
  const palette::EntryColours colours = picture_colours(kind, *buffer, file_bytes, palette_file);
  std::vector<Rgb8> palette;
  std::vector<std::uint8_t> rows;
  const render::PictureShape shape =
      render::dump_picture(kind, *buffer, colours.msx, palette, rows);
  if (shape.width == 0) return {};
  return {shape.width, shape.height, rgb_rows(shape, rows, palette)};
}

std::optional<std::vector<std::uint8_t>> companion_palette(ScreenKind kind,
                                                           const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t first_dot = path.find('.', name_start);
  const std::size_t last_dot = path.rfind('.');
  if (!has_own_palette(kind) || first_dot == std::string::npos || path.size() < last_dot + 4) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(palette::kPaletteFileReadLimit);
  const auto read = palette::read_palette_file(
      palette::palette_file_name(path.substr(0, first_dot), path[last_dot + 3]), bytes);
  if (!read.bytes) return std::nullopt;
  bytes.resize(*read.bytes);
  return bytes;
}

}  // namespace zelv::pixbuf

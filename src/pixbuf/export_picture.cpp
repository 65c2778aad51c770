#include "pixbuf/export_picture.hpp"

#include <algorithm>
#include <memory>

#include "files/directory_listing.hpp"
#include "format/copy_picture.hpp"
#include "format/names.hpp"
#include "format/run_length.hpp"
#include "palette/palette.hpp"
#include "render/picture.hpp"
#include "render/render.hpp"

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

// A file that fails the header test may be a COPY picture of its kind: laid out in the buffer as
// the kind's dump, the extent its part of the picture.
std::optional<render::PictureExtent> place_copy(ScreenKind kind, std::size_t file_bytes,
                                                ImageBuffer& buffer) {
  if (file_bytes >= buffer.size()) return std::nullopt;
  const Bytes file(buffer.data(), file_bytes);
  const std::optional<CopyShape> shape = copy_picture_shape(kind, file);
  if (!shape) return std::nullopt;
  const std::vector<std::uint8_t> copy(file.begin(), file.end());
  place_copy_picture(kind, *shape, copy, buffer);
  return render::PictureExtent{shape->width, shape->height};
}

// Page 1 laid out as the kind's dump; null when it fails the header test.
std::unique_ptr<ImageBuffer> placed_page(ScreenKind kind, Bytes file) {
  auto page = std::make_unique<ImageBuffer>();
  if (!header_ok(*page, place_dump(file, kind, *page))) return nullptr;
  return page;
}

}  // namespace

// The export's own steps: the dump placed as the viewer loads it, its colours, its picture.
RgbPicture export_picture(ScreenKind kind, Bytes file, std::optional<Bytes> palette_file,
                          std::optional<Bytes> page1) {
  if (kind == ScreenKind::none) return {};
  const auto buffer = std::make_unique<ImageBuffer>();
  const std::size_t file_bytes = place_dump(file, kind, *buffer);
  // Taken of the file as read, before a COPY picture is laid out, as the viewer takes them.
  const palette::EntryColours colours = picture_colours(kind, *buffer, file_bytes, palette_file);
  std::vector<Rgb8> palette;
  std::vector<std::uint8_t> rows;
  render::PictureShape shape;
  if (header_ok(*buffer, file_bytes)) {
    const auto second = page1 && render::pairs_pages(kind) ? placed_page(kind, *page1) : nullptr;
    shape = second ? render::interlaced_picture(kind, *buffer, *second, colours.msx, palette, rows)
                   : render::dump_picture(kind, *buffer, colours.msx, palette, rows);
  } else if (const auto extent = place_copy(kind, file_bytes, *buffer)) {
    shape = render::dump_picture(kind, *buffer, colours.msx, palette, rows, *extent);
  }
  if (shape.width == 0) return {};
  return {shape.width, shape.height, rgb_rows(shape, rows, palette)};
}

std::optional<std::vector<std::uint8_t>> companion_palette(ScreenKind kind,
                                                           const std::string& path) {
  const NameParts name = split_name(path);
  const char letter = kind_letter(name.extension);
  if (!has_own_palette(kind) || letter == '\0') return std::nullopt;
  std::vector<std::uint8_t> bytes(palette::kPaletteFileReadLimit);
  const auto read = palette::read_palette_file(palette_file_name(name.base_name, letter), bytes);
  if (!read.bytes) return std::nullopt;
  bytes.resize(*read.bytes);
  return bytes;
}

std::optional<std::vector<std::uint8_t>> companion_page1(ScreenKind kind, const std::string& path) {
  if (!render::pairs_pages(kind)) return std::nullopt;
  const NameParts name = split_name(path);
  const std::string prefix(name.directory);
  const std::string directory = prefix.empty() ? std::string(".") : prefix;
  const std::string page1 = page1_name(name.leaf, kind);
  if (page1.empty()) return std::nullopt;
  files::Listings listings;
  for (const files::ListedName& entry : listings.look_up(directory, page1)) {
    if (!files::is_file(directory, entry)) continue;
    std::vector<std::uint8_t> bytes(kReadLimit);
    const files::ReadCount read = listings.read_file(prefix + entry.name, bytes);
    if (read.error) return std::nullopt;
    bytes.resize(read.count);
    return bytes;
  }
  return std::nullopt;
}

}  // namespace zelv::pixbuf

#include "pixbuf/export_picture.hpp"

#include <algorithm>
#include <memory>

#include "format/run_length.hpp"
#include "palette/palette.hpp"
#include "render/picture.hpp"

namespace zelv::pixbuf {
namespace {

std::size_t supplied_from(std::size_t file_bytes, std::size_t offset) {
  if (file_bytes <= offset) return 0;
  return std::min(file_bytes - offset, palette::kPaletteTableSize);
}

// The buffer as the viewer loads a dump: its first bytes, the rest cleared, a packed file
// unpacked. The bytes of the file now in it.
std::size_t load(ScreenKind kind, std::span<const std::uint8_t> file, ImageBuffer& buffer) {
  const std::size_t filled = std::min(file.size(), buffer.size());
  std::copy_n(file.begin(), filled, buffer.begin());
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.end(), 0);
  if (!takes_run_length(kind) || !run_length_mark(file)) return filled;
  const auto packed = file.first(std::min(file.size(), kRunLengthFileLimit + 1));
  if (!run_length_file(packed)) return filled;
  unpack_run_length_file(packed, buffer);
  return kBsaveHeaderSize + kPackedPictureBytes;
}

// The 16 display colours the viewer sets for the dump (levels 0..15).
palette::RgbTable display_colours(ScreenKind kind, const ImageBuffer& buffer,
                                  std::size_t file_bytes,
                                  std::optional<std::span<const std::uint8_t>> palette_file) {
  const std::size_t offset = layout_of(kind).palette_table_offset;
  const auto table = std::span<const std::uint8_t, 32>(buffer.data() + offset, 32);
  if (kind == ScreenKind::screen2) {
    const bool valid = supplied_from(file_bytes, offset) == palette::kPaletteTableSize &&
                       screen2_table_valid(table.data());
    return palette::table_colours(table, valid ? table.size() : 0);
  }
  if (palette_file) {
    std::array<std::uint8_t, palette::kPaletteTableSize> own{};
    const std::size_t bytes = std::min(palette_file->size(), own.size());
    std::copy_n(palette_file->begin(), bytes, own.begin());
    return palette::table_colours(own, bytes);
  }
  return palette::table_colours(table, supplied_from(file_bytes, offset));
}

std::vector<std::uint8_t> rgb_rows(const render::PictureShape& shape,
                                   std::span<const std::uint8_t> rows,
                                   std::span<const render::Rgb8> colours) {
  if (shape.bits_per_pixel == 24) return {rows.begin(), rows.end()};
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height) * 3);
  const int depth = shape.bits_per_pixel;
  const int per_byte = 8 / depth;
  const unsigned mask = (1u << depth) - 1;
  for (int y = 0; y < shape.height; ++y) {
    const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * shape.row_bytes();
    for (int x = 0; x < shape.width; ++x) {
      const int shift = 8 - depth * (x % per_byte + 1);
      const render::Rgb8& colour = colours[(row[x / per_byte] >> shift) & mask];
      rgb.insert(rgb.end(), colour.begin(), colour.end());
    }
  }
  return rgb;
}

}  // namespace

// The one place that speaks the export's current interface (shape, rows, palette policy): the
// viewer's --export does the same steps.
RgbPicture export_picture(ScreenKind kind, std::span<const std::uint8_t> file,
                          std::optional<std::span<const std::uint8_t>> palette_file) {
  const auto buffer = std::make_unique<ImageBuffer>();
  const std::size_t file_bytes = load(kind, file, *buffer);
  if (kind == ScreenKind::none || !header_ok(*buffer, file_bytes)) return {};
  const render::PictureShape shape = render::picture_shape(kind, *buffer);
  if (shape.width == 0) return {};
  const palette::RgbTable colours = display_colours(
      kind, *buffer, file_bytes, has_own_palette(kind) ? palette_file : std::nullopt);
  // The display level of an MSX level v is 2v + 1.
  palette::RgbTable levels;
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = colours[i] >> 1;
  std::vector<std::uint8_t> rows(shape.bytes());
  render::picture_rows(kind, *buffer, rows, levels);
  RgbPicture picture{shape.width, shape.height, {}};
  if (shows_msx_palette(kind)) {
    picture.rgb = rgb_rows(shape, rows, render::palette_colours(levels));
  } else {
    picture.rgb = rgb_rows(shape, rows, render::screen8_colours());
  }
  return picture;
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

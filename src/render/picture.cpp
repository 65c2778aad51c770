/*
 * Turns the bytes of an MSX screen dump into packed picture rows and a matching palette. The
 * kind's facts steer everything: they fix the picture's shape, which of the row conversions
 * LineWriter runs, and which palette goes with the result. The shape has to be known first, since
 * it sizes the row buffer that the conversions then fill without checking its length. YJK levels
 * and the SCREEN 8 colours come from tables built and checked at compile time, so the pixel loops
 * only look values up.
 */
#include "render/picture.hpp"

#include <algorithm>
#include <cstring>

#include "render/decode.hpp"
#include "render/pattern_mode.hpp"

namespace zelv::render {
namespace {

// Each index is split into its colour fields. Blue has only two bits and is widened first, so a
// field of 3 becomes level 7 and a field of 2 becomes level 4, before chip_colour makes the 8-bit
// channels.
constexpr std::array<Rgb8, 256> make_screen8_colours() {
  std::array<Rgb8, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    const auto byte = static_cast<std::uint8_t>(i);
    const auto level = [](int v) { return static_cast<std::uint8_t>(v); };
    colours[static_cast<std::size_t>(i)] =
        chip_colour({level(screen8_red_field(byte)), level(screen8_green_field(byte)),
                     level(screen8_blue_3_bits(screen8_blue_field(byte)))});
  }
  return colours;
}

constexpr std::array<Rgb8, 256> kScreen8Colours = make_screen8_colours();

// pattern_line is written for a fixed number of lines; this ties the count in the facts table,
// which sizes the picture, to it.
static_assert(facts_of(ScreenKind::screen2).lines_drawn == kPatternLines);

// 8-bit level of any sum the conversion makes, clamped: sums run from -64 to 94.
constexpr int kSumOffset = 64;
// Entry i holds the level of sum i - 64: entry 59 stands for sum -5 and gives level 0, entry 74
// for sum 10, and entry 104 for sum 40, which is held at 31.
constexpr std::array<std::uint8_t, 160> make_clamped_levels() {
  std::array<std::uint8_t, 160> levels{};
  for (int i = 0; i < 160; ++i) {
    const int v = i - kSumOffset;
    levels[static_cast<std::size_t>(i)] = eight_bits_of_5(clamp_level(v));
  }
  return levels;
}
constexpr std::array<std::uint8_t, 160> kClampedLevels = make_clamped_levels();

// Four pixels a group; J and K are the group's, Y each pixel's own. Blue's sum is offset by a
// multiple of 4 so that the shift floors a number that is never negative.
void yjk_rows(const std::uint8_t* src, std::size_t groups, std::uint8_t* out) {
  // Points at the entry of sum 0, so a negative sum indexes backwards into the table and needs no
  // branch.
  const std::uint8_t* level = kClampedLevels.data() + kSumOffset;
  for (std::size_t g = 0; g < groups; ++g, src += 4) {
    const int j = group_j(src), k = group_k(src);
    // With y 10, j 4 and k -3 the base is 253; 50 + 253 = 303, shifted gives 75, and less 64 gives
    // 11, the same as (50 - 8 + 3 + 2) >> 2.
    const int blue_base = 4 * kSumOffset + 2 - 2 * j - k;
    for (int i = 0; i < 4; ++i, out += 3) {
      const int y = src[i] >> 3;
      out[0] = level[y + j];
      out[1] = level[y + k];
      out[2] = level[((5 * y + blue_base) >> 2) - kSumOffset];
    }
  }
}

// SCREEN 10 and 11: as SCREEN 12, but a byte with bit 3 set is palette entry byte >> 4.
void yjk_or_palette_rows(const std::uint8_t* src, std::size_t groups,
                         const std::array<Rgb8, kPaletteEntries>& colours, std::uint8_t* out) {
  // All pixels are converted first, because a palette pixel's low bits still carry part of the J
  // and K its neighbours need. The loop below then overwrites just the palette pixels.
  yjk_rows(src, groups, out);
  for (std::size_t i = 0; i < 4 * groups; ++i, out += 3) {
    if ((src[i] & 8) == 0) continue;
    const Rgb8& c = colours[src[i] >> 4];
    out[0] = c.red;
    out[1] = c.green;
    out[2] = c.blue;
  }
}

namespace detail {
// Compares the table path with yjk_colour, written out independently. A change to the offset, the
// table size or the rounding in one of them stops the build.
constexpr bool clamped_levels_hold() {
  for (int y = 0; y < 32; ++y) {
    for (int j = -32; j < 32; ++j) {
      // Steps of 7 keep the compile-time work small and still hit both ends, -32 and 31.
      for (int k = -32; k < 32; k += 7) {
        const Rgb8 c = yjk_colour(y, j, k);
        const int blue_base = 4 * kSumOffset + 2 - 2 * j - k;
        if (kClampedLevels[static_cast<std::size_t>(y + j + kSumOffset)] != c.red ||
            kClampedLevels[static_cast<std::size_t>(y + k + kSumOffset)] != c.green ||
            kClampedLevels[static_cast<std::size_t>((5 * y + blue_base) >> 2)] != c.blue) {
          return false;
        }
      }
    }
  }
  return true;
}
}  // namespace detail
static_assert(detail::clamped_levels_hold());

}  // namespace

// The end address is inclusive, hence the + 1: at 256 bytes a line, 0xD3FF gives 54272 / 256 =
// 212. A dump shorter than one line still counts as 1, and kinds without a line size leave before
// the division.
int picture_lines(ScreenKind kind, const ImageBuffer& buffer) {
  const int bytes_per_line = facts_of(kind).bytes_per_line;
  if (bytes_per_line == 0) return 0;
  const auto end = static_cast<int>(end_address(buffer.data()));
  return std::clamp((end + 1) / bytes_per_line, 1, kPictureMaxLines);
}

namespace {

// One line of the picture as its exported row (before any repeat).
class LineWriter {
 public:
  // The palette is converted once here, so writing a line costs a lookup and no colour arithmetic.
  LineWriter(ScreenKind kind, const MsxPalette& msx)
      : facts_(facts_of(kind)), colours_(palette_colours(msx)) {}

  // Writes one full-width row whatever extent was asked for, so `out` needs room for all of it.
  // Pattern and block kinds get the start of video memory, not `src`, because their lines are
  // gathered from tables.
  void write(const std::uint8_t* vram, int line, std::uint8_t* out) const {
    const auto line_bytes = static_cast<std::size_t>(facts_.bytes_per_line);
    const std::uint8_t* src = vram + static_cast<std::size_t>(line) * line_bytes;
    switch (facts_.export_rows) {
      case ExportRows::bytes:
      case ExportRows::doubled_bytes:
        std::memcpy(out, src, line_bytes);
        break;
      case ExportRows::yjk:
        yjk_rows(src, line_bytes / 4, out);
        break;
      case ExportRows::yjk_or_palette:
        yjk_or_palette_rows(src, line_bytes / 4, colours_, out);
        break;
      case ExportRows::patterns:
        pattern_line(vram, line, out);
        break;
      case ExportRows::blocks:
        block_line(vram, line, out);
        break;
      case ExportRows::none:
        break;
    }
  }

 private:
  const KindFacts& facts_;
  std::array<Rgb8, kPaletteEntries> colours_;
};

const std::uint8_t* vram_of(const ImageBuffer& buffer) { return buffer.data() + kBsaveHeaderSize; }

// The lines of a pattern kind are no run of bytes the end address could count.
int lines_of(ScreenKind kind, const ImageBuffer& buffer) {
  const KindFacts& facts = facts_of(kind);
  return facts.bytes_per_line == 0 ? facts.lines_drawn : picture_lines(kind, buffer);
}

// The vector is replaced or emptied in each case, so a palette left from an earlier picture does
// not survive into a direct-colour one.
void set_palette(ScreenKind kind, const PictureShape& shape, const MsxPalette& msx,
                 std::vector<Rgb8>& palette) {
  switch (facts_of(kind).export_colours) {
    case ExportColours::msx_palette: {
      const auto colours = palette_colours(msx);
      // SCREEN 6 names only the first four.
      palette.assign(colours.begin(),
                     colours.begin() + (std::ptrdiff_t{1} << shape.bits_per_pixel));
      break;
    }
    case ExportColours::screen8:
      palette.assign(kScreen8Colours.begin(), kScreen8Colours.end());
      break;
    case ExportColours::direct:
    case ExportColours::none:
      palette.clear();
      break;
  }
}

}  // namespace

// A requested width is cut to the kind's own. Requested lines replace the count taken from the
// dump and are capped at 212, then multiplied by the repeat: 212 lines drawn twice give a height
// of 424.
PictureShape picture_shape(ScreenKind kind, const ImageBuffer& buffer, PictureExtent extent) {
  const KindFacts& facts = facts_of(kind);
  if (facts.export_rows == ExportRows::none) return {};
  const int width =
      extent.width > 0 ? std::min(extent.width, facts.export_width) : facts.export_width;
  const int lines =
      extent.lines > 0 ? std::min(extent.lines, kPictureMaxLines) : lines_of(kind, buffer);
  return {width, facts.export_line_repeat * lines, facts.export_bits};
}

// The palette kinds' bytes are already PNG's 2- and 4-bit rows, the left pixel in the high bits,
// and SCREEN 8's bytes its own indices: only the pattern and YJK kinds are converted. A narrower
// extent keeps the left part of each row.
void picture_rows(ScreenKind kind, const ImageBuffer& buffer, std::span<std::uint8_t> rows,
                  const MsxPalette& msx, PictureExtent extent) {
  const KindFacts& facts = facts_of(kind);
  const PictureShape whole = picture_shape(kind, buffer, {0, extent.lines});
  const PictureShape shape = picture_shape(kind, buffer, extent);
  const LineWriter writer(kind, msx);
  const auto repeat = static_cast<std::size_t>(facts.export_line_repeat);
  const std::size_t row_bytes = shape.row_bytes();
  // Holds a full-width row when the wanted one is narrower; writing that straight into `rows`
  // would run over the next row and, at the last, past the end.
  std::vector<std::uint8_t> line(whole.row_bytes());
  std::uint8_t* out = rows.data();
  for (int n = 0; n < shape.height / facts.export_line_repeat; ++n) {
    std::uint8_t* first = row_bytes == whole.row_bytes() ? out : line.data();
    writer.write(vram_of(buffer), n, first);
    for (std::size_t r = 0; r < repeat; ++r, out += row_bytes) {
      // When the line was written in place, the first pass has source and target equal, and memcpy
      // must not be given overlapping ranges.
      if (out != first) std::memcpy(out, first, row_bytes);
    }
  }
}

PictureShape dump_picture(ScreenKind kind, const ImageBuffer& buffer, const MsxPalette& msx,
                          std::vector<Rgb8>& palette, std::vector<std::uint8_t>& rows,
                          PictureExtent extent) {
  const PictureShape shape = picture_shape(kind, buffer, extent);
  // Must come before picture_rows, which writes through a span and cannot grow the vector.
  rows.resize(shape.bytes());
  picture_rows(kind, buffer, rows, msx, extent);
  set_palette(kind, shape, msx, palette);
  return shape;
}

PictureShape interlaced_picture(ScreenKind kind, const ImageBuffer& page0, const ImageBuffer& page1,
                                const MsxPalette& msx, std::vector<Rgb8>& palette,
                                std::vector<std::uint8_t>& rows) {
  const KindFacts& facts = facts_of(kind);
  // Leaves before either vector is touched, so they keep their former contents; the empty shape
  // tells the caller.
  if (facts.bytes_per_line == 0) return {};
  // Both pages are read for all 212 lines, whatever their end addresses say.
  const PictureShape shape{facts.export_width, 2 * kPictureMaxLines, facts.export_bits};
  rows.resize(shape.bytes());
  const LineWriter writer(kind, msx);
  const std::uint8_t* vram[2] = {vram_of(page0), vram_of(page1)};
  for (int n = 0; n < shape.height; ++n) {
    writer.write(vram[n & 1], n >> 1,
                 rows.data() + static_cast<std::size_t>(n) * shape.row_bytes());
  }
  set_palette(kind, shape, msx, palette);
  return shape;
}

std::array<Rgb8, kPaletteEntries> palette_colours(const MsxPalette& msx) {
  std::array<Rgb8, kPaletteEntries> colours{};
  std::transform(msx.begin(), msx.end(), colours.begin(), chip_colour);
  return colours;
}

const std::array<Rgb8, 256>& screen8_colours() { return kScreen8Colours; }

}  // namespace zelv::render

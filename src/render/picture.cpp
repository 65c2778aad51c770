#include "render/picture.hpp"

#include <algorithm>
#include <cstring>

#include "render/decode.hpp"
#include "render/pattern_mode.hpp"

namespace zelv::render {
namespace {

constexpr std::size_t kEndAddressOffset = 3;

constexpr std::array<Rgb8, 256> make_screen8_colours() {
  std::array<Rgb8, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    const auto byte = static_cast<std::uint8_t>(i);
    colours[static_cast<std::size_t>(i)] = {
        eight_bits_of_3(screen8_red_field(byte)), eight_bits_of_3(screen8_green_field(byte)),
        eight_bits_of_3(screen8_blue_3_bits(screen8_blue_field(byte)))};
  }
  return colours;
}

constexpr std::array<Rgb8, 256> kScreen8Colours = make_screen8_colours();

// 8-bit level of any sum the conversion makes, clamped: sums run from -64 to 94.
constexpr int kSumOffset = 64;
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
  const std::uint8_t* level = kClampedLevels.data() + kSumOffset;
  for (std::size_t g = 0; g < groups; ++g, src += 4) {
    const int j = group_j(src), k = group_k(src);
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
void yjk_or_palette_rows(const std::uint8_t* src, std::size_t groups, const PaletteLevels& palette,
                         std::uint8_t* out) {
  const std::array<Rgb8, 16> colours = palette_colours(palette);
  yjk_rows(src, groups, out);
  for (std::size_t i = 0; i < 4 * groups; ++i, out += 3) {
    if ((src[i] & 8) != 0) std::memcpy(out, colours[src[i] >> 4].data(), 3);
  }
}

namespace detail {
constexpr bool clamped_levels_hold() {
  for (int y = 0; y < 32; ++y) {
    for (int j = -32; j < 32; ++j) {
      for (int k = -32; k < 32; k += 7) {
        const Rgb8 c = yjk_colour(y, j, k);
        const int blue_base = 4 * kSumOffset + 2 - 2 * j - k;
        if (kClampedLevels[static_cast<std::size_t>(y + j + kSumOffset)] != c[0] ||
            kClampedLevels[static_cast<std::size_t>(y + k + kSumOffset)] != c[1] ||
            kClampedLevels[static_cast<std::size_t>((5 * y + blue_base) >> 2)] != c[2]) {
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

int picture_lines(ScreenKind kind, const ImageBuffer& buffer) {
  const int bytes_per_line = layout_of(kind).bytes_per_line;
  if (bytes_per_line == 0) return 0;
  const int end = buffer[kEndAddressOffset] | (buffer[kEndAddressOffset + 1] << 8);
  return std::clamp((end + 1) / bytes_per_line, 1, kPictureMaxLines);
}

PictureShape picture_shape(ScreenKind kind, const ImageBuffer& buffer) {
  const int lines = picture_lines(kind, buffer);
  switch (kind) {
    case ScreenKind::screen5:
      return {256, lines, 4};
    case ScreenKind::screen7:
      return {512, 2 * lines, 4};
    case ScreenKind::screen8:
      return {256, lines, 8};
    case ScreenKind::screen12:
    case ScreenKind::screen10:
      return {256, lines, 24};
    case ScreenKind::screen2:
      return {256, kPatternLines, 4};
    case ScreenKind::screen6:
      return {512, 2 * lines, 2};
    case ScreenKind::none:
      break;
  }
  return {};
}

// The palette kinds' bytes are already PNG's 2- and 4-bit rows, the left pixel in the high bits,
// and SCREEN 8's bytes its own indices: only SCREEN 2 and the YJK kinds are converted.
void picture_rows(ScreenKind kind, const ImageBuffer& buffer, std::span<std::uint8_t> rows,
                  const PaletteLevels& palette) {
  const PictureShape shape = picture_shape(kind, buffer);
  const std::uint8_t* src = buffer.data() + kBsaveHeaderSize;
  const auto line_bytes = static_cast<std::size_t>(layout_of(kind).bytes_per_line);
  const auto lines = static_cast<std::size_t>(picture_lines(kind, buffer));
  std::uint8_t* out = rows.data();
  switch (kind) {
    case ScreenKind::screen5:
    case ScreenKind::screen8:
      std::memcpy(out, src, shape.bytes());
      break;
    case ScreenKind::screen7:
    case ScreenKind::screen6:
      for (std::size_t line = 0; line < lines; ++line, src += line_bytes) {
        std::memcpy(out, src, line_bytes);
        std::memcpy(out + line_bytes, src, line_bytes);
        out += 2 * line_bytes;
      }
      break;
    case ScreenKind::screen12:
      yjk_rows(src, lines * line_bytes / 4, out);
      break;
    case ScreenKind::screen10:
      yjk_or_palette_rows(src, lines * line_bytes / 4, palette, out);
      break;
    case ScreenKind::screen2:
      for (int line = 0; line < kPatternLines; ++line, out += shape.row_bytes()) {
        pattern_line(src, line, out);
      }
      break;
    case ScreenKind::none:
      break;
  }
}

std::array<Rgb8, 16> palette_colours(std::span<const std::uint8_t, 48> msx_levels) {
  std::array<Rgb8, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (std::size_t c = 0; c < 3; ++c) colours[i][c] = eight_bits_of_3(msx_levels[3 * i + c] & 7);
  }
  return colours;
}

const std::array<Rgb8, 256>& screen8_colours() { return kScreen8Colours; }

}  // namespace zelv::render

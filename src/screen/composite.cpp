#include "screen/composite.hpp"

#include <algorithm>

namespace zelv::screen {
namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Draws one character's set pixels as kTextIndex; an 8-pixel glyph in two cells is centred.
void draw_character(const Glyph& glyph, int cells, int left, int top,
                    std::span<std::uint8_t, kPixelCount> out) {
  const int shift = (cells == 2 && glyph.width == 8) ? 4 : 0;
  const int width = std::min(glyph.width, cells * kCellWidth);
  for (int row = 0; row < kCellHeight; ++row) {
    std::uint8_t* line =
        out.data() + static_cast<std::size_t>(top + row) * kScreenWidth + left + shift;
    const std::uint16_t bits = glyph.rows[row];
    for (int col = 0; col < width; ++col) {
      if (bits & (0x8000u >> col)) line[col] = kTextIndex;
    }
  }
}

}  // namespace

void compose_screen(const ScreenModel& screen, const Font* font,
                    std::span<std::uint8_t, kPixelCount> out) {
  std::copy(screen.pixels.begin(), screen.pixels.end(), out.begin());
  if (font == nullptr) return;
  for (int row = 0; row < kTextRows; ++row) {
    if (screen.text.row_blank(row)) continue;
    for (int column = 0; column < kTextColumns; ++column) {
      const auto& cell = screen.text.cell(column, row);
      if (cell.part == TextScreen::CellPart::blank || cell.part == TextScreen::CellPart::trail)
        continue;
      const Glyph* glyph = font->glyph(cell.code);
      if (glyph == nullptr) glyph = font->glyph(U'\uFFFD');
      if (glyph == nullptr) continue;
      const int cells = cell.part == TextScreen::CellPart::lead ? 2 : 1;
      draw_character(*glyph, std::min(cells, kTextColumns - column), column * kCellWidth,
                     row * kCellHeight, out);
    }
  }
}

std::array<Rgb8, kComposedColours> composed_palette(const DisplayPalette& palette) {
  std::array<Rgb8, kComposedColours> out{};
  std::transform(palette.begin(), palette.end(), out.begin(), output_colour);
  out[kTextIndex] = output_colour(kTextColour);
  return out;
}

}  // namespace zelv::screen

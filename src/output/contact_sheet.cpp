#include "output/contact_sheet.hpp"

#include <algorithm>
#include <cmath>

#include "output/fit.hpp"
#include "screen/encoding.hpp"

namespace zelv::output {
namespace {

constexpr Rgb8 kPaper{255, 255, 255};
constexpr Rgb8 kInk{0, 0, 0};
constexpr char32_t kCut = U'\u2026';

Rgb8 source_pixel(const PngImage& image, int x, int y) {
  const std::uint8_t* row = image.rows.data() + static_cast<std::size_t>(y) * image.row_bytes();
  if (image.type == PngColourType::rgb) {
    return {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
  }
  const int bit = x * image.bit_depth;
  const unsigned index =
      (row[bit / 8] >> (8 - image.bit_depth - bit % 8)) & ((1U << image.bit_depth) - 1);
  return index < image.palette.size() ? image.palette[index] : Rgb8{};
}

void put(PngImage& sheet, int x, int y, Rgb8 colour) {
  std::uint8_t* at = sheet.rows.data() + static_cast<std::size_t>(y) * sheet.row_bytes() +
                     static_cast<std::size_t>(x) * 3;
  at[0] = colour.red;
  at[1] = colour.green;
  at[2] = colour.blue;
}

// A character the font cannot draw, or one that would disguise the name, is shown as the
// replacement character, else as "?".
const screen::Glyph* drawable(const screen::Font& font, char32_t code) {
  const bool hidden = code < 0x20 || (code >= 0x7F && code < 0xA0) || screen::is_disguising(code);
  if (!hidden) {
    if (const screen::Glyph* glyph = font.glyph(code)) return glyph;
  }
  if (const screen::Glyph* glyph = font.glyph(screen::kUndecodable)) return glyph;
  return font.glyph(U'?');
}

// The glyphs of `name` that fit the cell's width; a longer name ends in an ellipsis.
std::vector<const screen::Glyph*> name_glyphs(const screen::Font& font, const std::string& name) {
  std::vector<const screen::Glyph*> glyphs;
  for (std::size_t pos = 0; pos < name.size();) {
    if (const screen::Glyph* glyph = drawable(font, screen::decode_next(name, pos, false))) {
      glyphs.push_back(glyph);
    }
  }
  const auto width = [](const std::vector<const screen::Glyph*>& list) {
    int total = 0;
    for (const screen::Glyph* glyph : list) total += glyph->width;
    return total;
  };
  if (width(glyphs) <= kSheetCell) return glyphs;
  const screen::Glyph* cut = font.glyph(kCut);
  if (cut == nullptr) cut = font.glyph(U'~');
  if (cut != nullptr) glyphs.push_back(cut);
  while (glyphs.size() > 1 && width(glyphs) > kSheetCell) glyphs.erase(glyphs.end() - 2);
  return glyphs;
}

void draw_name(PngImage& sheet, const screen::Font& font, const std::string& name, SheetPlace at) {
  const std::vector<const screen::Glyph*> glyphs = name_glyphs(font, name);
  int width = 0;
  for (const screen::Glyph* glyph : glyphs) width += glyph->width;
  int x = at.x + (kSheetCell - width) / 2;
  const int y = at.y + kSheetCell + kSheetNameGap;
  for (const screen::Glyph* glyph : glyphs) {
    for (int row = 0; row < kSheetNameHeight; ++row) {
      for (int column = 0; column < glyph->width; ++column) {
        if ((glyph->rows[row] & (0x8000U >> column)) != 0) put(sheet, x + column, y + row, kInk);
      }
    }
    x += glyph->width;
  }
}

}  // namespace

SheetLayout sheet_layout(std::size_t pictures) {
  if (pictures == 0) return {};
  auto columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(pictures))));
  columns = std::min(columns, kSheetMaxColumns);
  const auto rows = static_cast<int>((pictures + static_cast<std::size_t>(columns) - 1) /
                                     static_cast<std::size_t>(columns));
  return {columns, rows, kSheetMargin + columns * kSheetPitchX, kSheetMargin + rows * kSheetPitchY};
}

SheetPlace cell_place(const SheetLayout& layout, std::size_t index) {
  const auto columns = static_cast<std::size_t>(std::max(layout.columns, 1));
  return {kSheetMargin + static_cast<int>(index % columns) * kSheetPitchX,
          kSheetMargin + static_cast<int>(index / columns) * kSheetPitchY};
}

void ContactSheet::add(PngImage picture, std::string name) {
  fit_picture(picture, kSheetCell);
  cells_.push_back({std::move(picture), std::move(name)});
}

PngImage ContactSheet::compose(const screen::Font* font) const {
  const SheetLayout layout = sheet_layout(cells_.size());
  PngImage sheet;
  sheet.width = layout.width;
  sheet.height = layout.height;
  sheet.type = PngColourType::rgb;
  sheet.rows.assign(sheet.row_bytes() * static_cast<std::size_t>(sheet.height), kPaper.red);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const Cell& cell = cells_[i];
    const SheetPlace at = cell_place(layout, i);
    const int left = at.x + (kSheetCell - cell.picture.width) / 2;
    const int top = at.y + (kSheetCell - cell.picture.height) / 2;
    for (int y = 0; y < cell.picture.height; ++y) {
      for (int x = 0; x < cell.picture.width; ++x) {
        put(sheet, left + x, top + y, source_pixel(cell.picture, x, y));
      }
    }
    if (font != nullptr) draw_name(sheet, *font, cell.name, at);
  }
  return sheet;
}

files::IoError ContactSheet::write(const screen::Font* font) const {
  PngEncoder encoder;
  return files::write_file_replacing(path_, encoder.encode(compose(font)),
                                     files::default_file_mode())
      .error;
}

}  // namespace zelv::output

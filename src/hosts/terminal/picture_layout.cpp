#include "hosts/terminal/picture_layout.hpp"

#include <algorithm>

#include "screen/screen_model.hpp"

namespace zelv::hosts {

using screen::kScreenHeight;
using screen::kScreenWidth;
namespace {

// Beyond this the picture shrinks no more: it is a pixel.
constexpr int kMostDivisor = kScreenHeight;

int rounded_div(long numerator, long denominator) {
  return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

int ceil_div(long numerator, long denominator) {
  return static_cast<int>((numerator + denominator - 1) / denominator);
}

// The screen's height at `width`, in pixels.
int height_at(long width) { return rounded_div(width * kScreenHeight, kScreenWidth); }

// Whole rows, the screen stretched to them by less than half a row: a part-filled last row
// would show as a line of partial blocks.
PictureLayout symbol_layout(PictureLayout layout, int columns, int free_rows) {
  for (int c = std::min(columns, kMostSymbolColumns);; --c) {
    layout.columns = c;
    layout.picture_width = c * layout.cell_width;
    layout.rows = std::max(rounded_div(height_at(layout.picture_width), layout.cell_height), 1);
    layout.picture_height = layout.rows * layout.cell_height;
    if (layout.rows <= free_rows || c == 1) return layout;
  }
}

}  // namespace

int sixel_rows(int height, int cell_height) {
  return ceil_div(long{ceil_div(height, kSixelBand)} * kSixelBand, cell_height);
}

int sixel_canvas_height(int rows, int cell_height) {
  return rows * cell_height / kSixelBand * kSixelBand;
}

PictureLayout picture_layout(const TerminalSize& size, PictureForm form, int text_lines,
                             GraphicsLimit sixel_limit) {
  PictureLayout layout;
  const int columns = std::max(size.columns, 1);
  const int rows = std::max(size.rows, 1);
  const bool reported = size.width_pixels >= columns && size.height_pixels >= rows;
  layout.cell_width = reported ? size.width_pixels / columns : kAssumedCellWidth;
  layout.cell_height = reported ? size.height_pixels / rows : kAssumedCellHeight;
  const int free_rows = std::max(rows - std::max(text_lines, 0) - 1, 1);
  if (!shows_pixels(form)) return symbol_layout(layout, columns, free_rows);

  const int cw = layout.cell_width, ch = layout.cell_height;
  const auto rows_for = [&](int height) {
    return form == PictureForm::sixel ? sixel_rows(height, ch) : ceil_div(height, ch);
  };
  const GraphicsLimit limit = form == PictureForm::sixel ? sixel_limit : GraphicsLimit{};
  const auto fits = [&](PixelScale scale) {
    const int width = scale.of(kScreenWidth), rows = rows_for(scale.of(kScreenHeight));
    return width <= long{columns} * cw && rows <= free_rows &&
           (limit.width <= 0 || width <= limit.width) &&
           (limit.height <= 0 || sixel_canvas_height(rows, ch) <= limit.height);
  };
  PixelScale scale{reported ? kMostScale : kMostScaleAssumed, 1};
  while (scale.times > 1 && !fits(scale)) --scale.times;
  while (scale.divided_by < kMostDivisor && !fits(scale)) ++scale.divided_by;
  layout.scale = scale;
  layout.picture_width = scale.of(kScreenWidth);
  layout.picture_height = scale.of(kScreenHeight);
  if (form == PictureForm::sixel || form == PictureForm::kitty) {
    // Pixel for pixel: the cells the picture covers.
    layout.columns = std::min(ceil_div(layout.picture_width, cw), columns);
    layout.rows = rows_for(layout.picture_height);
  } else {
    // iTerm2 fits the picture into the cells it is given, keeping its aspect.
    layout.columns = std::clamp(rounded_div(layout.picture_width, cw), 1, columns);
    layout.rows = std::clamp(rounded_div(layout.picture_height, ch), 1, free_rows);
  }
  return layout;
}

}  // namespace zelv::hosts

#pragma once

#include "hosts/terminal/picture_form.hpp"
#include "hosts/terminal/pixel_forms.hpp"

namespace zelv::hosts {

// What the terminal reports about itself: cells, and pixels when it knows them (else 0).
struct TerminalSize {
  int columns = 80;
  int rows = 24;
  int width_pixels = 0;
  int height_pixels = 0;
};

// Where the picture goes: `columns` x `rows` cells of `cell_width` x `cell_height` pixels, the
// picture in pixels at their top left; what is left below it stays clear.
struct PictureLayout {
  int columns = 0;
  int rows = 0;
  int cell_width = 0;
  int cell_height = 0;
  int picture_width = 0;
  int picture_height = 0;
  PixelScale scale;  // of the screen's pixels, for sixels and kitty
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// Cells assumed when the terminal reports no pixels, and how far a picture is enlarged there.
inline constexpr int kAssumedCellWidth = 8;
inline constexpr int kAssumedCellHeight = 16;
inline constexpr int kMostScaleAssumed = 2;
inline constexpr int kMostScale = 4;
inline constexpr int kMostSymbolColumns = 200;

// The largest picture that leaves `text_lines` and a line for the prompt on the terminal: for
// pixels an integer scale of the screen (or an integer part of it), within the reported pixels;
// for symbols the width, at most kMostSymbolColumns, at 16:10 with square pixels. Kitty and
// sixel pictures are drawn pixel for pixel; sixel images are cut to whole bands, so a sixel
// canvas takes enough rows to hold the picture after that cut, and stays within `sixel_limit`.
PictureLayout picture_layout(const TerminalSize& size, PictureForm form, int text_lines = 1,
                             GraphicsLimit sixel_limit = {});

// The rows of `cell_height` a sixel image `height` pixels high takes, and the height of the
// canvas those rows hold.
int sixel_rows(int height, int cell_height);
int sixel_canvas_height(int rows, int cell_height);

}  // namespace zelv::hosts

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/file_io.hpp"
#include "output/png.hpp"
#include "screen/font.hpp"

namespace zelv::output {

// A cell: the picture scaled to fit a square, its name on one line of glyphs under it.
inline constexpr int kSheetCell = 160;
inline constexpr int kSheetMargin = 8;   // around the sheet and between cells
inline constexpr int kSheetNameGap = 4;  // between a picture's square and its name
inline constexpr int kSheetNameHeight = 16;
// Wide enough for a web page; more pictures make more rows.
inline constexpr int kSheetMaxColumns = 8;
inline constexpr int kSheetPitchX = kSheetCell + kSheetMargin;
inline constexpr int kSheetPitchY = kSheetCell + kSheetNameGap + kSheetNameHeight + kSheetMargin;

struct SheetLayout {
  int columns = 0;
  int rows = 0;
  int width = 0;
  int height = 0;
};

// As square as the pictures allow, at most kSheetMaxColumns wide.
SheetLayout sheet_layout(std::size_t pictures);

struct SheetPlace {
  int x = 0;
  int y = 0;
};
// The top left corner of picture `index`'s square, row by row.
SheetPlace cell_place(const SheetLayout& layout, std::size_t index);

// The pictures of a run, one cell each in the order they are added, written as one PNG.
class ContactSheet {
 public:
  explicit ContactSheet(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  std::size_t size() const { return cells_.size(); }

  // `picture` is the export, scaled here to its cell; `name` is the file's, as listed.
  void add(PngImage picture, std::string name);
  // 8-bit RGB; names drawn only with a font.
  PngImage compose(const screen::Font* font) const;
  // Encoded and written whole before it takes the sheet's name.
  files::IoError write(const screen::Font* font) const;

 private:
  struct Cell {
    PngImage picture;
    std::string name;
  };
  std::string path_;
  std::vector<Cell> cells_;
};

}  // namespace zelv::output

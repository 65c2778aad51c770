#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zelv::screen {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

// The 80x25 text screen over the graphics. A full-width character takes two cells.
class TextScreen {
 public:
  enum class CellPart : std::uint8_t { blank, single, lead, trail };
  struct Cell {
    char32_t code = U' ';
    CellPart part = CellPart::blank;
  };

  void clear();
  // Text in the run's output encoding; bytes that do not decode are shown one cell each.
  void write(std::string_view bytes, bool shift_jis);
  void put(char32_t code);

  const Cell& cell(int column, int row) const { return cells_[row][column]; }
  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }
  // Rows that hold any character, for the front ends that skip empty ones.
  bool row_blank(int row) const;

 private:
  void new_line();
  void scroll();

  std::array<std::array<Cell, kTextColumns>, kTextRows> cells_{};
  int column_ = 0;
  int row_ = 0;
};

// Cells a character takes: two for what a PC-98 shows as a double-byte character.
int cell_width(char32_t code);

}  // namespace zelv::screen

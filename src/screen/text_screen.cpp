/*
 * Fills a grid of character cells the way a terminal does. Bytes are decoded one character at a
 * time, measured in cells and placed at the cursor, which wraps and scrolls the rows as needed.
 */
#include "screen/text_screen.hpp"

#include <algorithm>

#include "screen/encoding.hpp"

namespace zelv::screen {
namespace {

constexpr char32_t kNewline = U'\n';
constexpr char32_t kCarriageReturn = U'\r';

// Wide in East Asian usage though not in CP932.
bool east_asian_wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

int cell_width(char32_t code) {
  if (code < 0x80) return 1;
  const int length = shift_jis_length(code);
  // In CP932 the byte count is also the cell count: a Greek letter takes two cells, a half-width
  // katakana one.
  if (length != 0) return length;
  return east_asian_wide(code) ? 2 : 1;
}

void TextScreen::clear() {
  for (auto& row : cells_) row.fill(Cell{});
  column_ = 0;
  row_ = 0;
}

bool TextScreen::row_blank(int row) const {
  return std::all_of(cells_[row].begin(), cells_[row].end(),
                     [](const Cell& c) { return c.part == CellPart::blank; });
}

void TextScreen::scroll() {
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(Cell{});
}

void TextScreen::new_line() {
  column_ = 0;
  // The cursor stays on the last row once it is reached; the text moves up instead and the top row
  // is lost.
  if (++row_ == kTextRows) {
    scroll();
    row_ = kTextRows - 1;
  }
}

void TextScreen::put(char32_t code) {
  if (code == kNewline) return new_line();
  if (code == kCarriageReturn) {
    column_ = 0;
    return;
  }
  if (code < 0x20 || code == 0x7F) return;  // the bell and other controls show nothing
  const int width = cell_width(code);
  // Wrapping waits for the next character, so the column may rest at 80 after a full row. A wide
  // character at column 79 needs 81 and moves down whole, leaving that last cell as it was.
  if (column_ + width > kTextColumns) new_line();
  auto& line = cells_[row_];
  if (width == 2) {
    line[column_] = {code, CellPart::lead};
    line[column_ + 1] = {code, CellPart::trail};
  } else {
    line[column_] = {code, CellPart::single};
  }
  column_ += width;
}

void TextScreen::write(std::string_view bytes, bool shift_jis) {
  std::size_t pos = 0;
  while (pos < bytes.size()) put(decode_next(bytes, pos, shift_jis));
}

}  // namespace zelv::screen

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "screen/screen_model.hpp"

namespace zelv::hosts {

// The ways a terminal can show a picture, best first.
enum class PictureForm { kitty, sixel, symbols_truecolor, symbols_256, symbols_16 };

std::string_view picture_form_name(PictureForm form);

// What the terminal reports about itself: cells, and pixels when it knows them (else 0).
struct TerminalSize {
  int columns = 80;
  int rows = 24;
  int width_pixels = 0;
  int height_pixels = 0;
};

// Where the picture goes: a canvas of cells, the pixel size of one cell, and the height in
// pixels that the screen takes at the top of the canvas; what is left below stays clear.
struct PictureLayout {
  int columns = 0;
  int rows = 0;
  int cell_width = 0;
  int cell_height = 0;
  int picture_height = 0;
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// The terminal's width (less when its height is the tighter bound, keeping a line for the
// prompt), at the screen's 16:10 with square pixels. Sixel images are cut to a multiple of 6
// pixels in height, so a sixel canvas takes enough rows to hold the picture after that cut.
PictureLayout picture_layout(const TerminalSize& size, PictureForm form);

// The picture in the best form the terminal named by `envp` (TERM, COLORTERM...) supports.
class TerminalPicture {
 public:
  explicit TerminalPicture(char** envp);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  PictureForm form() const { return form_; }

  // The bytes that show the graphics through the palette, ending on a new line with the
  // attributes reset. The text layer is left out: the terminal's own lines are the text screen.
  std::string render(const screen::ScreenModel& screen, const PictureLayout& layout) const;

 private:
  struct Chafa;
  std::unique_ptr<Chafa> chafa_;
  PictureForm form_;
};

}  // namespace zelv::hosts

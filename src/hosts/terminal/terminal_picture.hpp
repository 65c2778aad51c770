#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "hosts/terminal/pixel_forms.hpp"
#include "hosts/terminal/terminal_query.hpp"
#include "hosts/terminal_choice.hpp"
#include "screen/screen_model.hpp"

namespace zelv::hosts {

// The ways a terminal can show a picture, best first; `none` shows only the text.
enum class PictureForm { kitty, iterm, sixel, symbols_truecolor, symbols_256, symbols_16, none };

std::string_view picture_form_name(PictureForm form);
bool shows_pixels(PictureForm form);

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
  PixelScale scale;  // of the screen's pixels, for sixels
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
// for symbols the width, at most kMostSymbolColumns, at 16:10 with square pixels. Sixel images
// are cut to a multiple of 6 pixels in height, so a sixel canvas takes enough rows to hold the
// picture after that cut.
PictureLayout picture_layout(const TerminalSize& size, PictureForm form, int text_lines = 1);

// The picture in the form chosen for the terminal named by `envp` (TERM, COLORTERM...): as
// `choice` says, or in `automatic` what the environment makes certain, else what `ask` learns
// from the terminal, else what chafa's terminal database supposes.
class TerminalPicture {
 public:
  explicit TerminalPicture(char** envp, TerminalChoice choice = TerminalChoice::automatic,
                           const AskTerminal& ask = {});
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  PictureForm form() const { return form_; }

  // The bytes that show the graphics through the palette, ending on a new line with the
  // attributes reset; nothing at all for `none`. The text layer is left out: the terminal's own
  // lines are the text screen.
  std::string render(const screen::ScreenModel& screen, const PictureLayout& layout);

 private:
  std::string render_symbols(const screen::ScreenModel& screen, const PictureLayout& layout);
  struct Chafa;
  struct Encoders;
  std::unique_ptr<Chafa> chafa_;
  std::unique_ptr<Encoders> encoders_;
  PictureForm form_;
};

}  // namespace zelv::hosts

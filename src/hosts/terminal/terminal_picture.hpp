#pragma once

#include <memory>
#include <string>

#include "hosts/terminal/picture_form.hpp"
#include "hosts/terminal/picture_layout.hpp"
#include "hosts/terminal/terminal_query.hpp"
#include "hosts/terminal_choice.hpp"
#include "screen/screen_model.hpp"

namespace zelv::hosts {

// The picture in the form chosen for the terminal named by `envp` (TERM, COLORTERM...), see
// FormChoice.
class TerminalPicture {
 public:
  explicit TerminalPicture(char** envp, TerminalChoice choice = TerminalChoice::automatic,
                           const AskTerminal& ask = {});
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  PictureForm form() const { return choice_.form(); }
  GraphicsLimit sixel_limit() const { return choice_.sixel_limit(); }
  // An answer that came after the wait: the next picture is in the form it gives.
  void take_late_answer(const TerminalAnswer& answer);

  // The bytes that show the graphics through the palette, ending on a new line with the
  // attributes reset; nothing at all for `none`. The text layer is left out: the terminal's own
  // lines are the text screen.
  std::string render(const screen::ScreenModel& screen, const PictureLayout& layout);

 private:
  std::string render_symbols(const screen::ScreenModel& screen, const PictureLayout& layout);
  std::string render_pixels(const screen::ScreenModel& screen, const PictureLayout& layout);
  void choose_symbols();
  struct Chafa;
  struct Encoders;
  std::unique_ptr<Chafa> chafa_;
  std::unique_ptr<Encoders> encoders_;
  FormChoice choice_;
};

}  // namespace zelv::hosts

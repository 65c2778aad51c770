#include "hosts/terminal/terminal.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <span>
#include <string>

#include "files/file_io.hpp"
#include "hosts/kept_keys.hpp"
#include "hosts/terminal/terminal_detect.hpp"
#include "hosts/terminal/terminal_picture.hpp"
#include "hosts/terminal/terminal_query.hpp"
#include "hosts/terminal/typed_keys.hpp"
#include "hosts/terminal_choice.hpp"
#include "screen/console.hpp"

extern char** environ;

namespace zelv::hosts {

using screen::FrontEnd;
using screen::ScreenModel;
namespace {

TerminalSize terminal_size(int fd) {
  TerminalSize size;
  struct winsize ws {};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.columns = ws.ws_col;
    size.rows = ws.ws_row;
    size.width_pixels = ws.ws_xpixel;
    size.height_pixels = ws.ws_ypixel;
  }
  return size;
}

// The terminal lines the entry's text takes (its path and messages), long ones folded.
int text_lines(const screen::TextScreen& text, int columns) {
  int lines = 0, blank_rows = 0;
  for (int row = 0; row < screen::kTextRows; ++row) {
    if (text.row_blank(row)) {
      ++blank_rows;
      continue;
    }
    int width = screen::kTextColumns;
    while (width > 0 && text.cell(width - 1, row).part == screen::TextScreen::CellPart::blank)
      --width;
    lines += blank_rows + std::max((width + columns - 1) / std::max(columns, 1), 1);
    blank_rows = 0;
  }
  return std::max(lines, 1);
}

// The terminal is the text screen: the program's lines scroll by as usual, and each picture
// is printed inline below them.
class TerminalFrontEnd final : public FrontEnd {
 public:
  explicit TerminalFrontEnd(const FrontEndSettings& settings)
      : typed_(settings.keys), picture_(environ, settings.terminal, [this] {
          return ask_terminal(typed_,
                              multiplexed(environ) ? kAttributesQuestion : kTerminalQuestion);
        }) {}

  bool holds_pictures() const override { return typed_.from_terminal(); }
  void hold_every_picture() override { holds_every_ = true; }
  void walk_position(std::string_view position) override {
    position_ = position;
    position_shown_ = false;
  }
  void entry_started(std::string_view) override {
    unshown_ = true;
    drawing_ = true;
  }

  bool key_waiting(const ScreenModel&) override {
    if (!keeps_keys()) return typed_.key_waiting();
    while (typed_.key_waiting()) {
      const auto key = typed_.read_key_press();
      if (!key) break;
      if (kept_.size() < kMaxKeptKeys) kept_.push_back(*key);
    }
    return cut_waiting(kept_);
  }
  std::optional<std::uint8_t> read_key(const ScreenModel& screen) override {
    if (keeps_keys() && key_waiting(screen)) return take_cut(kept_);
    return typed_.read_key();
  }
  std::optional<screen::Key> read_key_press(const ScreenModel&) override {
    return typed_.read_key_press();
  }
  std::optional<screen::Key> read_last_key(const ScreenModel&) override {
    if (!holds_every_) return std::nullopt;
    show_position();
    if (!kept_.empty()) {
      const screen::Key key = kept_.front();
      kept_.pop_front();
      return key;
    }
    return typed_.read_key_press();
  }

  void picture_complete(const ScreenModel& screen) override {
    drawing_ = false;
    show(screen);
  }
  // The lines are already in the terminal; a black picture would say nothing more.
  void nothing_drawn(const ScreenModel&) override {
    drawing_ = false;
    unshown_ = false;
  }
  void finish(const ScreenModel& screen) override { show_unshown(screen); }
  void broken_off(const ScreenModel& screen) override { show_unshown(screen); }

 private:
  void show(const ScreenModel& screen) {
    unshown_ = false;
    if (const auto late = typed_.late_answer()) picture_.take_late_answer(*late);
    if (picture_.form() == PictureForm::none) return;
    // A failed flush stays in the stream's error flag, which the console reports at the end.
    (void)std::fflush(stdout);
    (void)std::fflush(stderr);
    const TerminalSize size = terminal_size(STDOUT_FILENO);
    const std::string bytes = picture_.render(
        screen,
        // The line a wait's bell ends is below the picture too.
        picture_layout(size, picture_.form(), text_lines(screen.text, size.columns) + 1,
                       picture_.sixel_limit()));
    // A picture cut short leaves the terminal inside an escape sequence, so a signal must not
    // stop the write; a terminal that refuses it has nothing left to show anyway.
    files::write_all(STDOUT_FILENO,
                     std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  void show_unshown(const ScreenModel& screen) {
    if (unshown_) show(screen);
  }
  bool keeps_keys() const { return holds_every_ && drawing_; }
  // The wait's line, once a picture, on the line the layout keeps below it.
  void show_position() {
    if (position_shown_ || position_.empty()) return;
    position_shown_ = true;
    (void)std::fflush(stdout);
    const std::string line = screen::escape_controls(position_, true) + "\n";
    files::write_all(STDOUT_FILENO,
                     std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
  }

  // Keys typed faster than they are read, a paste or a held key, are kept up to this many.
  static constexpr std::size_t kMaxKeptKeys = 64;
  TypedKeys typed_;
  TerminalPicture picture_;
  std::deque<screen::Key> kept_;
  std::string position_;
  bool position_shown_ = false;
  bool holds_every_ = false;
  bool drawing_ = false;
  bool unshown_ = false;
};

}  // namespace

bool terminal_available() { return isatty(STDOUT_FILENO) == 1; }

MadeFrontEnd make_terminal_front_end(const FrontEndSettings& settings) {
  if (!terminal_available()) return {nullptr, "standard output is not a terminal"};
  return {std::make_unique<TerminalFrontEnd>(settings), {}};
}

}  // namespace zelv::hosts

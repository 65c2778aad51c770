#include "hosts/terminal/terminal.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "hosts/stdin_keys.hpp"
#include "hosts/terminal/terminal_picture.hpp"
#include "screen/break_request.hpp"

extern char** environ;

namespace zelv::hosts {

using screen::BreakRequested;
using screen::FrontEnd;
using screen::ScreenModel;
using screen::throw_if_break_requested;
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

// A signal may cut a write short; a picture half written would leave the terminal inside an
// escape sequence, so the rest goes out too.
void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}

// The terminal is the text screen: the program's lines scroll by as usual, and each picture
// is printed inline below them.
class TerminalFrontEnd final : public FrontEnd {
 public:
  TerminalFrontEnd() : picture_(environ) {}

  void entry_started(std::string_view) override { unshown_ = true; }

  bool key_waiting(const ScreenModel& screen) override {
    const bool waiting = keys_.key_waiting();
    show_on_break(screen);
    return waiting;
  }

  std::optional<std::uint8_t> read_key(const ScreenModel& screen) override {
    try {
      return keys_.read_key();
    } catch (const BreakRequested&) {
      show_unshown(screen);
      throw;
    }
  }

  void picture_complete(const ScreenModel& screen) override { show(screen); }
  // The lines are already in the terminal; a black picture would say nothing more.
  void nothing_drawn(const ScreenModel&) override { unshown_ = false; }
  void finish(const ScreenModel& screen) override { show_unshown(screen); }
  void broken_off(const ScreenModel& screen) override { show_unshown(screen); }

 private:
  void show(const ScreenModel& screen) {
    std::fflush(stdout);
    std::fflush(stderr);
    write_all(STDOUT_FILENO, picture_.render(screen, picture_layout(terminal_size(STDOUT_FILENO),
                                                                    picture_.form())));
    unshown_ = false;
  }
  void show_unshown(const ScreenModel& screen) {
    if (unshown_) show(screen);
  }
  // A break ends the run from the next poll: what was drawn so far is shown first.
  void show_on_break(const ScreenModel& screen) {
    try {
      throw_if_break_requested();
    } catch (const BreakRequested&) {
      show_unshown(screen);
      throw;
    }
  }

  StdinKeys keys_;
  TerminalPicture picture_;
  bool unshown_ = false;
};

}  // namespace

bool terminal_available() { return isatty(STDOUT_FILENO) == 1; }

std::unique_ptr<FrontEnd> make_terminal_front_end(std::string& error) {
  if (!terminal_available()) {
    error = "standard output is not a terminal";
    return nullptr;
  }
  return std::make_unique<TerminalFrontEnd>();
}

}  // namespace zelv::hosts

#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "screen/text_screen.hpp"

namespace zelv::screen {

// Standard output and standard error, mirrored onto the text screen as a PC-98 console would.
// Every write is checked: the first failure on each stream is kept for the exit status. The
// bytes go to the streams' descriptors by files::write_all, buffered here as stdio would (a
// terminal and standard error at once), so that a break signal ends a write blocked on a
// reader that does not read; after one, nothing more is written.
class Console {
 public:
  Console(TextScreen* text, bool shift_jis, std::FILE* out = stdout, std::FILE* err = stderr);

  // One of the program's own texts (UTF-8) in the run's output encoding.
  std::string own(std::string_view utf8) const;

  // Bytes already in the output encoding.
  void out(std::string_view bytes);
  void err(std::string_view bytes);
  void out_line(std::string_view bytes) {
    out(bytes);
    out("\n");
  }

  // A file name (raw bytes, in whatever encoding it has) on a line of its own, and texts with a
  // name in place of their "%s". On a terminal the name's control characters are shown escaped,
  // so that a name cannot move the cursor or retitle the window; to a pipe or a file, and on
  // the text screen, the name stays as it is.
  void out_name_line(std::string_view name);
  void out_with_name(std::string_view text, std::string_view name);
  void err_with_name(std::string_view text, std::string_view name);
  // A host message with names in it, in one write: standard error only, not the text screen.
  void host_error(std::string_view text, std::string_view first, std::string_view second = {});

  void flush();
  // One line of progress on standard error when it is a terminal, redrawn in place; a write to
  // standard error takes its place first, and `clear_status` takes it away. Never to a pipe or a
  // file, nor onto the text screen.
  bool err_is_terminal() const { return err_is_terminal_; }
  void show_status(std::string_view line);
  void clear_status();
  void set_text_screen(TextScreen* text) { text_ = text; }
  // Standard output was closed when the program started: every write to it counts as failed.
  void mark_out_closed() { out_closed_ = true; }
  // A run that shows no screen has no text screen for the program's own lines: they reach the
  // text screen model (a snapshot's) but neither stream; host messages still go to standard error.
  void keep_own_lines_off_streams() { own_lines_quiet_ = true; }
  bool own_lines_quiet() const { return own_lines_quiet_; }

  // The first write to standard output that failed, as an errno value; 0 while none has.
  int out_error() const { return out_error_; }
  // A write to standard error failed (there is nowhere left to say so).
  bool err_failed() const { return err_failed_; }
  // A write was broken off, or left out, because a break signal came.
  bool interrupted() const { return interrupted_; }

 private:
  void put(std::FILE* stream, std::string_view bytes);
  void send(std::FILE* stream, std::string_view bytes);
  void flush_stream(std::FILE* stream);
  void note_failure(std::FILE* stream, int error);
  void note_interrupted(std::FILE* stream);
  void write(std::FILE* stream, std::string_view shown, std::string_view screen_bytes);
  void write_with_name(std::FILE* stream, std::string_view text, std::string_view name);
  std::string shown_name(std::FILE* stream, std::string_view name) const;

  TextScreen* text_;
  bool shift_jis_;
  std::FILE* out_;
  std::FILE* err_;
  bool out_is_terminal_;
  bool err_is_terminal_;
  // Standard output to a pipe or a file waits here until a block is full.
  bool out_buffered_;
  std::string out_pending_;
  bool out_closed_ = false;
  bool own_lines_quiet_ = false;
  bool status_shown_ = false;
  int out_error_ = 0;
  bool err_failed_ = false;
  bool interrupted_ = false;
};

// `text` with each "%s" replaced by the next of `names`, left to right; a "%s" beyond them stays.
std::string fill_in(std::string_view text, std::initializer_list<std::string_view> names);

// The name with C0 controls and DEL written as octal escapes ("\033"); in UTF-8 the C1
// controls too, whether written as characters or as single bytes outside any character, and
// the characters that reorder or hide text (`is_disguising`).
std::string escape_controls(std::string_view name, bool utf8);

}  // namespace zelv::screen

#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "screen/text_screen.hpp"

namespace zelv::screen {

// Standard output and standard error, mirrored onto the text screen as a PC-98 console would.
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
  // Each of the program's own texts as a line.
  void out_own_lines(std::span<const std::string_view> lines) {
    for (std::string_view line : lines) out_line(own(line));
  }

  // A file name (raw bytes, in whatever encoding it has) on a line of its own, and a text with
  // a name in place of its "%s". On a terminal the name's control characters are shown escaped,
  // so that a name cannot move the cursor or retitle the window; to a pipe or a file, and on
  // the text screen, the name stays as it is.
  void out_name_line(std::string_view name);
  void err_with_name(std::string_view text, std::string_view name);
  // A host message with a name in it: standard error only, not the text screen.
  void host_error(std::string_view text, std::string_view first, std::string_view second = {});

  void flush();
  void set_text_screen(TextScreen* text) { text_ = text; }

  // The first write to standard output that failed, as an errno value; 0 while none has.
  int out_error() const { return out_error_; }

 private:
  void write(std::FILE* stream, std::string_view bytes);
  void write(std::FILE* stream, std::string_view shown, std::string_view screen_bytes);
  std::string shown_name(std::FILE* stream, std::string_view name) const;

  TextScreen* text_;
  bool shift_jis_;
  std::FILE* out_;
  std::FILE* err_;
  bool out_is_terminal_;
  bool err_is_terminal_;
  int out_error_ = 0;
};

// The name with C0 controls and DEL written as octal escapes ("\033"), and in UTF-8 the C1
// controls too.
std::string escape_controls(std::string_view name, bool utf8);

}  // namespace zelv::screen

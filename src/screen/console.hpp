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
  Console(TextScreen* text, bool shift_jis, std::FILE* out = stdout, std::FILE* err = stderr)
      : text_(text), shift_jis_(shift_jis), out_(out), err_(err) {}

  // One of the program's own texts (UTF-8) in the run's output encoding.
  std::string own(std::string_view utf8) const;

  // Bytes already in the output encoding (file names are passed as they are).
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
  void flush();

  void set_text_screen(TextScreen* text) { text_ = text; }

 private:
  void write(std::FILE* stream, std::string_view bytes);

  TextScreen* text_;
  bool shift_jis_;
  std::FILE* out_;
  std::FILE* err_;
};

}  // namespace zelv::screen

#include "screen/console.hpp"

#include <unistd.h>

#include <cerrno>

#include "screen/encoding.hpp"

namespace zelv::screen {
namespace {

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void put_octal(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string escape_controls(std::string_view name, bool utf8) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      put_octal(out, byte);
    } else if (utf8 && byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      put_octal(out, byte);
      put_octal(out, next);
      ++i;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

Console::Console(TextScreen* text, bool shift_jis, std::FILE* out, std::FILE* err)
    : text_(text),
      shift_jis_(shift_jis),
      out_(out),
      err_(err),
      out_is_terminal_(is_terminal(out)),
      err_is_terminal_(is_terminal(err)) {}

std::string Console::own(std::string_view utf8) const {
  return shift_jis_ ? utf8_to_shift_jis(utf8) : std::string(utf8);
}

void Console::write(std::FILE* stream, std::string_view bytes) { write(stream, bytes, bytes); }

void Console::write(std::FILE* stream, std::string_view shown, std::string_view screen_bytes) {
  if (std::fwrite(shown.data(), 1, shown.size(), stream) != shown.size() && stream == out_ &&
      out_error_ == 0) {
    out_error_ = errno != 0 ? errno : EIO;
  }
  if (text_ != nullptr) text_->write(screen_bytes, shift_jis_);
}

std::string Console::shown_name(std::FILE* stream, std::string_view name) const {
  const bool terminal = stream == out_ ? out_is_terminal_ : err_is_terminal_;
  return terminal ? escape_controls(name, !shift_jis_) : std::string(name);
}

void Console::out(std::string_view bytes) { write(out_, bytes); }

// Standard error is unbuffered: what stood before it on standard output goes first.
void Console::err(std::string_view bytes) {
  std::fflush(out_);
  write(err_, bytes);
}

void Console::out_name_line(std::string_view name) {
  write(out_, shown_name(out_, name), name);
  out("\n");
}

void Console::err_with_name(std::string_view text, std::string_view name) {
  const std::size_t at = text.find("%s");
  if (at == std::string_view::npos) return err(text);
  std::fflush(out_);
  const std::string before(text.substr(0, at)), after(text.substr(at + 2));
  write(err_, before + shown_name(err_, name) + after, before + std::string(name) + after);
}

void Console::host_error(std::string_view text, std::string_view first, std::string_view second) {
  flush();
  std::string line;
  std::size_t from = 0;
  for (const std::string_view part : {first, second}) {
    const std::size_t at = text.find("%s", from);
    if (at == std::string_view::npos) break;
    line.append(text.substr(from, at - from)).append(shown_name(err_, part));
    from = at + 2;
  }
  line.append(text.substr(from));
  std::fwrite(line.data(), 1, line.size(), err_);
}

void Console::flush() {
  if (std::fflush(out_) != 0 && out_error_ == 0) out_error_ = errno != 0 ? errno : EIO;
  std::fflush(err_);
}

}  // namespace zelv::screen

#include "screen/console.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <utility>

#include "files/file_io.hpp"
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

void put_octal(std::string& out, std::string_view bytes) {
  for (const char c : bytes) put_octal(out, static_cast<unsigned char>(c));
}

constexpr bool is_c1(char32_t code) { return code >= 0x80 && code <= 0x9F; }

// As much as stdio holds for a pipe.
constexpr std::size_t kOutBlock = 4096;

}  // namespace

std::string fill_in(std::string_view text, std::initializer_list<std::string_view> names) {
  std::string line;
  line.reserve(text.size());
  std::size_t from = 0;
  for (const std::string_view name : names) {
    const std::size_t at = text.find("%s", from);
    if (at == std::string_view::npos) break;
    line.append(text.substr(from, at - from)).append(name);
    from = at + 2;
  }
  return line.append(text.substr(from));
}

std::string escape_controls(std::string_view name, bool utf8) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F) {
      put_octal(out, byte);
      continue;
    }
    std::size_t end = i;
    if (!utf8 || byte < 0x80) {
      out += static_cast<char>(byte);
    } else if (const auto code = decode_utf8(name, end)) {
      const std::string_view character = name.substr(i, end - i);
      if (is_c1(*code) || is_disguising(*code)) {
        put_octal(out, character);
      } else {
        out.append(character);
      }
      i = end - 1;
    } else if (is_c1(byte)) {
      // A terminal that takes 8-bit controls obeys a lone 0x9B as CSI.
      put_octal(out, byte);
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
      err_is_terminal_(is_terminal(err)),
      out_buffered_(!out_is_terminal_ && out != err) {}

std::string Console::own(std::string_view utf8) const {
  return shift_jis_ ? utf8_to_shift_jis(utf8) : std::string(utf8);
}

void Console::note_failure(std::FILE* stream, int error) {
  if (stream != out_) {
    err_failed_ = true;
  } else if (out_error_ == 0) {
    out_error_ = error != 0 ? error : EIO;
  }
}

void Console::note_interrupted(std::FILE* stream) {
  interrupted_ = true;
  if (stream == out_) note_failure(stream, EINTR);
}

void Console::put(std::FILE* stream, std::string_view bytes) {
  if (stream == out_ && out_closed_) return note_failure(stream, EBADF);
  if (stream == err_ && status_shown_) clear_status();
  if (stream == out_ && out_buffered_) {
    out_pending_.append(bytes);
    if (out_pending_.size() >= kOutBlock) flush_stream(out_);
    return;
  }
  send(stream, bytes);
}

// A break signal breaks off a write blocked on a reader that does not read, and any write after
// it could block again where no signal is left to end it: the run ends as the signal asks.
void Console::send(std::FILE* stream, std::string_view bytes) {
  if (bytes.empty()) return;
  if (files::writes_are_interrupted()) return note_interrupted(stream);
  const int fd = fileno(stream);
  if (fd < 0) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
      note_failure(stream, errno);
    }
    return;
  }
  const files::IoError error = files::write_all(
      fd, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (error.status == files::IoStatus::interrupted) {
    note_interrupted(stream);
  } else if (error) {
    note_failure(stream, error.errno_value);
  }
}

void Console::flush_stream(std::FILE* stream) {
  if (stream == out_ && !out_pending_.empty()) {
    const std::string pending = std::exchange(out_pending_, {});
    send(out_, pending);
  }
  errno = 0;
  if (std::fflush(stream) != 0) note_failure(stream, errno);
}

void Console::write(std::FILE* stream, std::string_view shown, std::string_view screen_bytes) {
  // Standard error is unbuffered: what stood before it on standard output goes first.
  if (!own_lines_quiet_) {
    if (stream != out_) flush_stream(out_);
    put(stream, shown);
  }
  if (text_ != nullptr) text_->write(screen_bytes, shift_jis_);
}

std::string Console::shown_name(std::FILE* stream, std::string_view name) const {
  const bool terminal = stream == out_ ? out_is_terminal_ : err_is_terminal_;
  return terminal ? escape_controls(name, !shift_jis_) : std::string(name);
}

void Console::write_with_name(std::FILE* stream, std::string_view text, std::string_view name) {
  write(stream, fill_in(text, {shown_name(stream, name)}), fill_in(text, {name}));
}

void Console::out(std::string_view bytes) { write(out_, bytes, bytes); }
void Console::err(std::string_view bytes) { write(err_, bytes, bytes); }

void Console::out_name_line(std::string_view name) { write_with_name(out_, "%s\n", name); }

void Console::out_with_name(std::string_view text, std::string_view name) {
  write_with_name(out_, text, name);
}

void Console::err_with_name(std::string_view text, std::string_view name) {
  write_with_name(err_, text, name);
}

void Console::host_error(std::string_view text, std::string_view first, std::string_view second) {
  flush();
  put(err_, fill_in(text, {shown_name(err_, first), shown_name(err_, second)}));
}

void Console::show_status(std::string_view line) {
  if (!err_is_terminal_ || err_ == out_) return;
  flush_stream(out_);
  send(err_, std::string("\r").append(line).append("\x1b[K"));
  status_shown_ = true;
}

void Console::clear_status() {
  if (!status_shown_) return;
  status_shown_ = false;
  send(err_, "\r\x1b[K");
}

void Console::flush() {
  flush_stream(out_);
  if (std::ferror(out_) != 0) note_failure(out_, EIO);
  flush_stream(err_);
}

}  // namespace zelv::screen

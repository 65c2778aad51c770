#include "screen/console.hpp"

#include "screen/encoding.hpp"

namespace zelv::screen {

std::string Console::own(std::string_view utf8) const {
  return shift_jis_ ? utf8_to_shift_jis(utf8) : std::string(utf8);
}

void Console::write(std::FILE* stream, std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  if (text_ != nullptr) text_->write(bytes, shift_jis_);
}

void Console::out(std::string_view bytes) { write(out_, bytes); }

// Standard error is unbuffered: what stood before it on standard output goes first.
void Console::err(std::string_view bytes) {
  std::fflush(out_);
  write(err_, bytes);
}

void Console::flush() {
  std::fflush(out_);
  std::fflush(err_);
}

}  // namespace zelv::screen

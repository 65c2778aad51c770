#include "containers/archive_names.hpp"

#include <cstdint>

namespace zelv::containers {
namespace {

void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

Utf8Names::Utf8Names() : previous_(utf8() ? ::uselocale(utf8()) : nullptr) {}

Utf8Names::~Utf8Names() {
  if (previous_) ::uselocale(previous_);
}

locale_t Utf8Names::utf8() {
  static const locale_t locale = ::newlocale(LC_ALL_MASK, "C.UTF-8", locale_t{});
  return locale;
}

bool sjis_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// libarchive made DOS's '\' a '/', also where it was the second byte of a Shift-JIS character:
// no '/' can be one, so those are put back.
std::string lha_name(const wchar_t* wide) {
  std::string out;
  bool bytes = true;
  for (const wchar_t* w = wide; *w; ++w) bytes = bytes && static_cast<std::uint32_t>(*w) < 256;
  if (!bytes) {  // a header that stores its names as UTF-16
    for (const wchar_t* w = wide; *w; ++w) append_utf8(out, static_cast<std::uint32_t>(*w));
    return out;
  }
  for (const wchar_t* w = wide; *w; ++w) {
    const auto c = static_cast<unsigned char>(*w);
    out += static_cast<char>(c);
    if (sjis_lead(c) && w[1]) {
      ++w;
      out += *w == L'/' ? '\\' : static_cast<char>(static_cast<unsigned char>(*w));
    }
  }
  return out;
}

std::string tidy(std::string name) {
  while (name.starts_with("./")) name.erase(0, 2);
  while (name.starts_with('/')) name.erase(0, 1);
  while (name.ends_with('/')) name.pop_back();
  return name == "." ? std::string() : name;
}

}  // namespace zelv::containers

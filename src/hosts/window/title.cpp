#include "hosts/window/title.hpp"

#include "screen/encoding.hpp"

namespace zelv::hosts {

std::string window_title(std::string_view path) { return "ZELV - " + marked_title(path); }

std::string marked_title(std::string_view path) {
  std::string title;
  title.reserve(path.size());
  for (std::size_t pos = 0; pos < path.size();) {
    const std::size_t start = pos;
    const auto code = screen::decode_utf8(path, pos);
    if (code && *code >= 0x20 && *code != 0x7F && !screen::is_disguising(*code)) {
      title.append(path.substr(start, pos - start));
    } else {
      title.push_back('?');
      if (!code) pos = start + 1;
    }
  }
  return title;
}

}  // namespace zelv::hosts

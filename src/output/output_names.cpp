#include "output/output_names.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

namespace zelv::output {
namespace {

constexpr std::size_t kNameMax = 255;

bool in(std::uint8_t byte, std::uint8_t low, std::uint8_t high) {
  return byte >= low && byte <= high;
}

// The bytes of the well-formed UTF-8 sequence at `at`; 0 when there is none.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the allowed second byte
  if (in(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (in(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size() || !in(byte(1), low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!in(byte(i), 0x80, 0xBF)) return 0;
  }
  return length;
}

bool shift_jis_lead(std::uint8_t byte) { return in(byte, 0x81, 0x9F) || in(byte, 0xE0, 0xFC); }

std::size_t shift_jis_cut(std::string_view name, std::size_t room) {
  std::size_t at = 0;
  while (at < room) {
    const bool pair = shift_jis_lead(static_cast<std::uint8_t>(name[at])) && at + 1 < name.size();
    const std::size_t length = pair ? 2 : 1;
    if (at + length > room) return at;
    at += length;
  }
  return room;
}

}  // namespace

std::size_t character_cut(std::string_view name, std::size_t room) {
  if (room >= name.size()) return name.size();
  std::size_t at = 0;
  while (at < room) {
    const std::size_t length = utf8_length(name, at);
    if (length == 0) return shift_jis_cut(name, room);
    if (at + length > room) return at;
    at += length;
  }
  return room;
}

std::string_view fitted_name(std::string_view name, std::size_t suffix_bytes) {
  const std::size_t room = kNameMax - std::min(suffix_bytes, kNameMax);
  return name.substr(0, character_cut(name, room));
}

// The same directory named two ways ("out", "./out/") is one directory.
std::string OutputNames::directory_key(const std::string& directory) {
  const auto known = keys_.find(directory);
  if (known != keys_.end()) return known->second;
  struct stat info;
  const std::string key = ::stat(directory.empty() ? "." : directory.c_str(), &info) == 0
                              ? std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)
                              : directory;
  return keys_.emplace(directory, key).first->second;
}

std::string_view folders_of(std::string_view claimed, std::string_view name) {
  if (name.find('/') == std::string_view::npos) return {};
  return claimed.substr(0, claimed.rfind('/') + 1);
}

std::string OutputNames::claim(std::string_view directory, std::string_view prefix,
                               std::string_view name, std::string_view suffix) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  for (std::size_t cut = name.find('/'); cut != std::string_view::npos; cut = name.find('/')) {
    const std::string_view folder = name.substr(0, cut);
    const bool no_name = folder.empty() || folder == "." || folder == "..";
    path.append(no_name ? std::string_view("_") : fitted_name(folder, 0)).append("/");
    name.remove_prefix(cut + 1);
  }
  const std::string key = directory_key(path) + "/";
  std::string tail(suffix);
  for (int n = 2;; ++n) {
    std::string file(prefix);
    file.append(fitted_name(name, prefix.size() + tail.size())).append(tail);
    if (taken_.insert(key + file).second) return path + file;
    tail.assign(1, '~').append(std::to_string(n)).append(suffix);
  }
}

}  // namespace zelv::output

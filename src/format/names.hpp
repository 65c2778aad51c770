#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "format/kinds.hpp"

// What a picture's name says: its directory, its base name (what the files named after it take),
// its extension (the kind and its letter), page 1's name, the palette file's. Every reading of a
// name goes through here.
namespace zelv {

struct NameParts {
  std::string_view directory;  // up to and with the last '/'; empty without one
  std::string_view leaf;       // after it
  std::string_view base_name;  // the whole name up to the leaf's first dot
  std::string_view extension;  // after the leaf's last dot; empty without one
};

// A name listed from a container has its directories before it ("disk.dsk/SUB/A.SC5"): they
// belong to the directory, as a host's do.
constexpr NameParts split_name(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t leaf = slash == std::string_view::npos ? 0 : slash + 1;
  NameParts parts;
  parts.directory = name.substr(0, leaf);
  parts.leaf = name.substr(leaf);
  parts.base_name = name.substr(0, leaf + std::min(parts.leaf.find('.'), parts.leaf.size()));
  const std::size_t dot = parts.leaf.rfind('.');
  if (dot != std::string_view::npos) parts.extension = parts.leaf.substr(dot + 1);
  return parts;
}

constexpr ScreenKind kind_of_name(std::string_view name) {
  return kind_from_extension(split_name(name).extension);
}

namespace detail {
constexpr bool page_letter(ScreenKind kind, char c) {
  return facts_of(kind).page_letters.find(c) != std::string_view::npos;
}
constexpr bool letter_is(char c, char upper) { return c == upper || c == upper - 'A' + 'a'; }
}  // namespace detail

// Page 1 of an interlaced picture lies beside page 0: NAME.Sk1 for NAME.Sk0, NAME.S1k for
// NAME.SCk, k the kind's letter. The name page 1 would have beside `name` (page 0), or empty; its
// case as `name` has it.
inline std::string page1_name(std::string_view name, ScreenKind kind) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.size() - dot != 4) return {};
  const std::string_view ext = name.substr(dot + 1);
  if (!detail::letter_is(ext[0], 'S')) return {};
  std::string page1(name);
  char* tail = page1.data() + dot + 2;
  if (ext[2] == '0' && detail::page_letter(kind, ext[1])) {
    tail[1] = '1';
  } else if (detail::letter_is(ext[1], 'C') && detail::page_letter(kind, ext[2])) {
    tail[0] = '1';
  } else {
    return {};
  }
  return page1;
}

// NAME.PLk beside NAME.SCk, k the kind's letter of the extension.
inline std::string palette_file_name(std::string_view base_name, char kind_character) {
  std::string name(base_name);
  return name.append(".PL").append(1, kind_character);
}

inline std::string rgb_file_name(std::string_view base_name) {
  return std::string(base_name).append(".rgb");
}

// NAME.PLk, of either case, k a digit: what a palette file is named, and no picture.
constexpr bool names_palette_file(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.size() - dot != 4) return false;
  const std::string_view extension = name.substr(dot + 1);
  return detail::letter_is(extension[0], 'P') && detail::letter_is(extension[1], 'L') &&
         extension[2] >= '0' && extension[2] <= '9';
}

}  // namespace zelv

#pragma once

#include <string>
#include <string_view>

#include "format/kinds.hpp"

// Page 1 of an interlaced picture lies beside page 0: NAME.Sk1 for NAME.Sk0, NAME.S1k for
// NAME.SCk, k the kind's letter.
namespace zelv {

namespace detail {
constexpr bool page_letter(ScreenKind kind, char c) {
  return facts_of(kind).page_letters.find(c) != std::string_view::npos;
}
constexpr bool letter_is(char c, char upper) { return c == upper || c == upper - 'A' + 'a'; }
}  // namespace detail

// The name page 1 would have beside `name` (page 0), or empty; its case as `name` has it.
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

}  // namespace zelv

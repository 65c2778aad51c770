#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "format/kinds.hpp"

// What the lists outside the program (file types, GdkPixbuf loaders, completion, --help) say of
// the kinds, derived from their rows: none of them keeps a list of its own.
namespace zelv::kind_names {

// A short text built at compile time, NUL-ended so that C interfaces may take it.
template <std::size_t N>
struct Text {
  std::array<char, N + 1> chars{};
  std::size_t size = 0;

  constexpr Text& operator+=(std::string_view s) {
    for (const char c : s) chars.at(size++) = c;
    return *this;
  }
  constexpr Text& operator+=(char c) {
    chars.at(size++) = c;
    return *this;
  }
  constexpr std::string_view view() const { return {chars.data(), size}; }
  constexpr const char* c_str() const { return chars.data(); }
};

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The characters of `s`, one each without regard to case, upper case, in their order.
constexpr Text<16> letters_of(std::string_view s) {
  Text<16> out;
  for (const char c : s) {
    if (c != ' ' && out.view().find(upper(c)) == std::string_view::npos) out += upper(c);
  }
  return out;
}

// The extensions of a kind the lists know, lower case, in their order: .SCk for each letter, the
// other tools' names, the tails (.S50), .GLk for a kind saved by COPY, page 1's .S1k.
struct Extensions {
  std::array<Text<3>, 16> names{};
  std::size_t count = 0;

  constexpr void add(char a, char b, char c) {
    Text<3>& name = names.at(count++);
    name += lower(a);
    name += lower(b);
    name += lower(c);
  }
  constexpr std::string_view operator[](std::size_t i) const { return names[i].view(); }
  constexpr bool holds(std::string_view name) const {
    for (std::size_t i = 0; i < count; ++i) {
      if (names[i].view() == name) return true;
    }
    return false;
  }
};

constexpr Extensions extensions_of(ScreenKind kind) {
  const KindFacts& facts = facts_of(kind);
  Extensions out;
  const Text<16> letters = letters_of(facts.third_letters);
  for (const char k : letters.view()) out.add('S', 'C', k);
  for (std::size_t at = 0; at + 3 <= facts.other_names.size(); at += 4) {
    out.add(facts.other_names[at], facts.other_names[at + 1], facts.other_names[at + 2]);
  }
  for (std::size_t at = 0; at + 2 <= facts.name_tails.size(); at += 3) {
    out.add('S', facts.name_tails[at], facts.name_tails[at + 1]);
  }
  if (facts.run_length) {
    for (const char k : letters.view()) out.add('G', 'L', k);
  }
  const Text<16> pages = letters_of(facts.page_letters);
  for (const char k : pages.view()) out.add('S', '1', k);
  return out;
}

// The kind's family, as the file types and the loaders name it: "screen5", "bsave" for none.
constexpr Text<16> family_of(ScreenKind kind) {
  const std::string_view screens = facts_of(kind).screens;
  Text<16> out;
  if (screens.empty()) return out += "bsave";
  out += "screen";
  return out += screens.substr(0, screens.find('/'));
}

constexpr Text<32> mime_type_of(ScreenKind kind) {
  Text<32> out;
  out += "image/x-msx-";
  return out += family_of(kind).view();
}

constexpr Text<40> description_of(ScreenKind kind) {
  Text<40> out;
  if (kind == ScreenKind::none) return out += "MSX BSAVE video-memory dump";
  out += "MSX SCREEN ";
  out += facts_of(kind).screens;
  return out += " picture";
}

// The families in the order the lists give them: any dump first, then by SCREEN number.
constexpr std::array<ScreenKind, kKindCount> families() {
  std::array<ScreenKind, kKindCount> order{};
  for (std::size_t i = 0; i < kKindCount; ++i) order[i] = kKinds[i].kind;
  const auto number = [](ScreenKind kind) {
    int n = 0;
    for (const char c : facts_of(kind).screens) {
      if (c < '0' || c > '9') break;
      n = n * 10 + (c - '0');
    }
    return n;
  };
  std::sort(order.begin(), order.end(),
            [&](ScreenKind a, ScreenKind b) { return number(a) < number(b); });
  return order;
}

// The sentence of --help that tells the kind from the extension, and the width it is wrapped to.
inline constexpr std::size_t kHelpWidth = 79;
constexpr Text<400> help_sentence() {
  Text<64> letters;
  for (const KindFacts& facts : kKinds) {
    const Text<16> own = letters_of(facts.third_letters);
    for (const char c : own.view()) {
      if (letters.view().find(c) == std::string_view::npos) letters += c;
    }
  }
  std::sort(letters.chars.begin(),
            letters.chars.begin() + static_cast<std::ptrdiff_t>(letters.size));
  Text<400> out;
  out += "is the third letter of the extension (";
  for (std::size_t i = 0; i < letters.size; ++i) {
    if (i > 0) out += i + 1 == letters.size ? " or " : ", ";
    out += letters.chars[i];
  }
  out += "), or its last two: ";
  // A tail that begins with its kind's own letter names a page; the others are listed.
  std::array<std::string_view, 16> tails{};
  std::size_t count = 0;
  for (const KindFacts& facts : kKinds) {
    for (std::size_t at = 0; at + 2 <= facts.name_tails.size(); at += 3) {
      const std::string_view tail = facts.name_tails.substr(at, 2);
      if (facts.third_letters.find(tail[0]) == std::string_view::npos) tails.at(count++) = tail;
    }
  }
  std::sort(tails.begin(), tails.begin() + static_cast<std::ptrdiff_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    out += ".S";
    out += tails[i];
    out += ", ";
  }
  return out += "and .Sk0/.Sk1 for page 0/1 of SCREEN k.";
}

// `Lines` lines of at most kHelpWidth characters, broken at spaces.
template <std::size_t Lines, std::size_t N>
constexpr std::array<std::string_view, Lines> wrap(const Text<N>& text) {
  std::array<std::string_view, Lines> lines{};
  std::string_view rest = text.view();
  for (std::string_view& line : lines) {
    std::size_t cut = rest.size();
    if (cut > kHelpWidth) cut = rest.rfind(' ', kHelpWidth);
    line = rest.substr(0, cut);
    rest = rest.substr(std::min(rest.size(), cut + 1));
  }
  return lines;
}

template <std::size_t N>
constexpr std::size_t line_count(const Text<N>& text) {
  std::size_t lines = 0;
  std::string_view rest = text.view();
  while (!rest.empty()) {
    std::size_t cut = rest.size();
    if (cut > kHelpWidth) cut = rest.rfind(' ', kHelpWidth);
    rest = rest.substr(std::min(rest.size(), cut + 1));
    ++lines;
  }
  return lines;
}

}  // namespace zelv::kind_names

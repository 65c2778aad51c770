// Fills in the lists of kinds that files outside the program hold (the file types, the desktop
// entry and the thumbnailer, bash and zsh completion) from the kinds' rows.
// Usage: kind_lists TEMPLATE OUTPUT
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "format/kind_names.hpp"

namespace {

using zelv::ScreenKind;
namespace names = zelv::kind_names;

std::vector<ScreenKind> kinds() {
  std::vector<ScreenKind> out;
  for (const ScreenKind kind : names::families()) {
    if (kind != ScreenKind::none) out.push_back(kind);
  }
  return out;
}

std::string mime_types() {
  std::string out;
  for (const ScreenKind kind : kinds()) {
    if (!out.empty()) out += '\n';
    out += "  <mime-type type=\"" + std::string(names::mime_type_of(kind).view()) + "\">\n";
    out += "    <comment>" + std::string(names::description_of(kind).view()) + "</comment>\n";
    out += "    <sub-class-of type=\"image/x-msx-bsave\"/>\n";
    out += "    <generic-icon name=\"image-x-generic\"/>\n";
    const names::Extensions extensions = names::extensions_of(kind);
    for (std::size_t i = 0; i < extensions.count; ++i) {
      out += "    <glob pattern=\"*." + std::string(extensions[i]) + "\"/>\n";
    }
    out += "  </mime-type>";
  }
  return out;
}

std::string mime_type_list() {
  std::string out;
  for (const ScreenKind kind : kinds()) out += std::string(names::mime_type_of(kind).view()) + ';';
  return out;
}

// Every name, as a few patterns: the names by their first two characters, those whose third
// characters agree joined by their second; names by letters before names by digits, each in
// the order they first come.
struct Pattern {
  char first;
  std::string seconds;
  std::string thirds;
};

std::vector<Pattern> patterns() {
  std::vector<std::string> prefixes;
  std::map<std::string, std::set<char>> thirds;
  for (const ScreenKind kind : kinds()) {
    const names::Extensions extensions = names::extensions_of(kind);
    for (std::size_t i = 0; i < extensions.count; ++i) {
      const std::string name(extensions[i]);
      const std::string prefix = name.substr(0, 2);
      if (thirds.find(prefix) == thirds.end()) prefixes.push_back(prefix);
      thirds[prefix].insert(name[2]);
    }
  }
  std::stable_partition(prefixes.begin(), prefixes.end(),
                        [](const std::string& p) { return p[1] < '0' || p[1] > '9'; });
  std::vector<Pattern> out;
  for (const std::string& prefix : prefixes) {
    const std::string set(thirds[prefix].begin(), thirds[prefix].end());
    const auto same = std::find_if(out.begin(), out.end(), [&](const Pattern& p) {
      return p.first == prefix[0] && p.thirds == set;
    });
    if (same == out.end()) {
      out.push_back({prefix[0], std::string(1, prefix[1]), set});
    } else {
      same->seconds += prefix[1];
      std::sort(same->seconds.begin(), same->seconds.end());
    }
  }
  return out;
}

bool letter(char c) { return c >= 'a' && c <= 'z'; }

// bash's extglob: a letter in either case, digits as they are.
std::string bash_class(const std::string& chars) {
  std::string inner;
  for (const char c : chars) {
    inner += c;
    if (letter(c)) inner += names::upper(c);
  }
  return inner.size() == 1 ? inner : "[" + inner + "]";
}

// zsh's (#i) takes either case of a character, but not of a set: a set's letters come in both.
// Three digits or more in a row are a range.
std::string zsh_class(const std::string& chars) {
  if (chars.size() == 1) return chars;
  std::string inner;
  for (std::size_t i = 0; i < chars.size();) {
    std::size_t end = i + 1;
    while (end < chars.size() && !letter(chars[i]) && chars[end] == chars[end - 1] + 1) ++end;
    if (end - i >= 3) {
      inner += std::string{chars[i], '-', chars[end - 1]};
    } else if (letter(chars[i])) {
      inner += std::string{chars[i], names::upper(chars[i])};
    } else {
      inner += chars.substr(i, end - i);
    }
    i = end;
  }
  return "[" + inner + "]";
}

std::string bash_pictures() {
  std::string out;
  for (const Pattern& p : patterns()) {
    if (!out.empty()) out += '|';
    out += bash_class(std::string(1, p.first)) + bash_class(p.seconds) + bash_class(p.thirds);
  }
  return out;
}

std::string zsh_pictures() {
  std::string out;
  for (const Pattern& p : patterns()) {
    if (!out.empty()) out += '|';
    out += p.first + zsh_class(p.seconds) + zsh_class(p.thirds);
  }
  return out;
}

void replace_all(std::string& text, const std::string& marker, const std::string& with) {
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + with.size())) {
    text.replace(at, marker.size(), with);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kind_lists TEMPLATE OUTPUT\n";
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "kind_lists: cannot read " << argv[1] << '\n';
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  replace_all(text, "@ZELV_KIND_MIME_TYPES@", mime_types());
  replace_all(text, "@ZELV_KIND_MIME_TYPE_LIST@", mime_type_list());
  replace_all(text, "@ZELV_KIND_BASH_PICTURES@", bash_pictures());
  replace_all(text, "@ZELV_KIND_ZSH_PICTURES@", zsh_pictures());
  const std::string temporary = std::string(argv[2]) + ".new";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    if (!out.flush()) {
      std::cerr << "kind_lists: cannot write " << temporary << '\n';
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::cerr << "kind_lists: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}

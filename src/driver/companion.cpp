#include "driver/companion.hpp"

namespace zelv::driver {
namespace {

bool page_letter(ScreenKind kind, char c) {
  return facts_of(kind).page_letters.find(c) != std::string_view::npos;
}

}  // namespace

std::string page1_name(std::string_view name, ScreenKind kind) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.size() - dot != 4) return {};
  const std::string_view ext = name.substr(dot + 1);
  if (files::fold(ext[0]) != 'S') return {};
  std::string page1(name);
  char* tail = page1.data() + dot + 2;
  if (ext[2] == '0' && page_letter(kind, ext[1])) {
    tail[1] = '1';
  } else if (files::fold(ext[1]) == 'C' && page_letter(kind, ext[2])) {
    tail[0] = '1';
  } else {
    return {};
  }
  return page1;
}

std::optional<std::string> find_companion(const std::string& directory, std::string_view name,
                                          ScreenKind kind, files::Listings& listings) {
  const std::string page1 = page1_name(name, kind);
  if (page1.empty()) return std::nullopt;
  const files::Listing& listing = listings.of(directory);
  const auto matches = listing.case_matches(page1);
  for (const files::ListedName& entry : matches) {
    if (entry.name == page1 && listing.is_file(entry)) return entry.name;
  }
  for (const files::ListedName& entry : matches) {
    if (listing.is_file(entry)) return entry.name;
  }
  return std::nullopt;
}

}  // namespace zelv::driver

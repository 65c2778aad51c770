#include "entry/companion.hpp"

#include "format/names.hpp"

namespace zelv::entry {

std::optional<std::string> find_companion(const std::string& directory, std::string_view name,
                                          ScreenKind kind, files::Listings& listings) {
  const std::string page1 = page1_name(name, kind);
  if (page1.empty()) return std::nullopt;
  const auto matches = listings.case_matches(directory, page1);
  for (const files::ListedName& entry : matches) {
    if (entry.name == page1 && files::is_file(directory, entry)) return entry.name;
  }
  for (const files::ListedName& entry : matches) {
    if (files::is_file(directory, entry)) return entry.name;
  }
  return std::nullopt;
}

}  // namespace zelv::entry

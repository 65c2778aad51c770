#include "driver/companion.hpp"

namespace zelv::driver {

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

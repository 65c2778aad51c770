#include "palette/palette_lookup.hpp"

#include <algorithm>
#include <string_view>

#include "format/names.hpp"

namespace zelv::palette {

std::vector<std::string> case_variants(const std::string& path, files::Listings& listings) {
  const NameParts parts = split_name(path);
  const std::string prefix(parts.directory);
  const std::string directory = prefix.empty() ? std::string(".") : prefix;
  const std::string_view leaf = parts.leaf;
  std::vector<std::string> out;
  for (const files::ListedName& entry : listings.case_matches(directory, leaf)) {
    if (entry.name != leaf) out.push_back(prefix + entry.name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace zelv::palette

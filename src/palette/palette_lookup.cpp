#include "palette/palette_lookup.hpp"

#include <algorithm>
#include <string_view>

namespace zelv::palette {

std::vector<std::string> case_variants(const std::string& path, files::Listings& listings) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : directory;
  const std::string_view leaf = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  std::vector<std::string> out;
  for (const files::ListedName& entry : listings.case_matches(directory, leaf)) {
    if (entry.name != leaf) out.push_back(prefix + entry.name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace zelv::palette

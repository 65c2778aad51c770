#include "palette/palette_lookup.hpp"

#include <dirent.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

namespace zelv::palette {
namespace {

// Pictures copied from MSX disks come with names in either case. ASCII letters only: the names
// an MSX writes have no others that fold.
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

using Names = std::vector<std::pair<std::string, std::string>>;  // (folded, as it stands), sorted

// Empty when the directory cannot be read.
Names read_names(const std::string& directory) {
  Names names;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      names.emplace_back(folded(entry->d_name), entry->d_name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs may be shown side by side (tests, benchmarks); they share what they have read.
struct Kept {
  std::mutex lock;
  int runs = 0;
  std::map<std::string, Names> by_directory;
};

Kept& kept() {
  static Kept instance;
  return instance;
}

std::vector<std::string> matching(const Names& names, std::string_view leaf,
                                  const std::string& prefix) {
  const std::string key = folded(leaf);
  std::vector<std::string> out;
  auto it = std::lower_bound(names.begin(), names.end(), std::make_pair(key, std::string()));
  for (; it != names.end() && it->first == key; ++it) {
    if (it->second != leaf) out.push_back(prefix + it->second);
  }
  return out;
}

}  // namespace

ListingsForRun::ListingsForRun() {
  Kept& k = kept();
  const std::lock_guard hold(k.lock);
  ++k.runs;
}

ListingsForRun::~ListingsForRun() {
  Kept& k = kept();
  const std::lock_guard hold(k.lock);
  if (--k.runs == 0) k.by_directory.clear();
}

std::vector<std::string> case_variants(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : directory;
  const std::string_view leaf = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  Kept& k = kept();
  const std::lock_guard hold(k.lock);
  if (k.runs == 0) return matching(read_names(directory), leaf, prefix);
  auto known = k.by_directory.find(directory);
  if (known == k.by_directory.end()) {
    known = k.by_directory.emplace(directory, read_names(directory)).first;
  }
  return matching(known->second, leaf, prefix);
}

}  // namespace zelv::palette

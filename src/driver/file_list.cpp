#include "driver/file_list.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <tuple>

namespace zelv::driver {
namespace {

constexpr std::string_view kEveryFile = "*.*";

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool glob_match(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // A "*" of the pattern is a wildcard even where the name has one.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::size_t last_separator(std::string_view text) {
  for (std::size_t i = text.size(); i > 0; --i) {
    if (is_separator(text[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = fold(c);
  return out;
}

bool is_dot_entry(std::string_view name) { return name == "." || name == ".."; }

// Regular files are kept; a link whose target is gone is kept too, so its failure is reported.
bool keep_entry(const std::string& directory, const char* name, unsigned char type) {
  if (name[0] == '.') return false;
  if (type == DT_REG) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  const std::string path = directory + "/" + name;
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
  return type == DT_LNK;
}

int sorted_count(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  return static_cast<int>(names.size());
}

int search_directory(const std::string& directory, std::string_view name_pattern,
                     std::vector<std::string>& names) {
  std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(directory.c_str()), closedir);
  if (!handle) return -1;
  bool any_match = false;
  while (const dirent* entry = readdir(handle.get())) {
    if (!wildcard_match(name_pattern, entry->d_name)) continue;
    if (is_dot_entry(entry->d_name)) continue;
    any_match = true;
    if (keep_entry(directory, entry->d_name, entry->d_type)) names.emplace_back(entry->d_name);
  }
  return any_match ? sorted_count(names) : -1;
}

// One stat for the exact name; the directory's names only when it is not there.
int look_up_name(const std::string& directory, std::string_view name, DirectoryListings& listings,
                 std::vector<std::string>& names) {
  if (name.empty() || is_dot_entry(name)) return -1;
  const std::string exact(name);
  struct stat info;
  if (lstat((directory + "/" + exact).c_str(), &info) == 0) {
    if (keep_entry(directory, exact.c_str(), IFTODT(info.st_mode))) names.push_back(exact);
    return static_cast<int>(names.size());
  }
  const auto& entries = listings.of(directory);
  const std::string key = folded(name);
  auto it =
      std::lower_bound(entries.begin(), entries.end(), key,
                       [](const auto& entry, const std::string& k) { return entry.folded < k; });
  bool any_match = false;
  for (; it != entries.end() && it->folded == key; ++it) {
    if (is_dot_entry(it->name)) continue;
    any_match = true;
    if (keep_entry(directory, it->name.c_str(), it->type)) names.push_back(it->name);
  }
  return any_match ? sorted_count(names) : -1;
}

}  // namespace

PathSearch parse_path_argument(std::string_view argument, bool names_directory) {
  PathSearch spec;
  if (argument.empty()) return spec;
  if (is_separator(argument.back()) || names_directory) {
    spec.dir_prefix = std::string(argument);
    if (!is_separator(argument.back())) spec.dir_prefix += '/';
    spec.search_pattern = spec.dir_prefix + std::string(kEveryFile);
    return spec;
  }
  spec.search_pattern = std::string(argument);
  const std::size_t cut = last_separator(argument);
  if (cut != std::string_view::npos) spec.dir_prefix = std::string(argument.substr(0, cut + 1));
  return spec;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (glob_match(pattern, name)) return true;
  return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
         glob_match(pattern.substr(0, pattern.size() - 2), name);
}

std::string host_path(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  // "x:" is listed as the directory "x:": the name put after it must be opened in there too.
  if (!out.empty() && out.back() == ':') out += '/';
  return out;
}

const std::vector<DirectoryListings::Entry>& DirectoryListings::of(const std::string& directory) {
  if (const auto known = by_directory_.find(directory); known != by_directory_.end()) {
    return known->second;
  }
  std::vector<Entry>& entries = by_directory_[directory];
  std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(directory.c_str()), closedir);
  if (!handle) return entries;
  while (const dirent* entry = readdir(handle.get())) {
    entries.push_back({folded(entry->d_name), entry->d_name, entry->d_type});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.folded, a.name) < std::tie(b.folded, b.name);
  });
  return entries;
}

int list_files(std::string_view search_pattern, std::vector<std::string>& names,
               DirectoryListings& listings) {
  names.clear();
  const std::size_t cut = last_separator(search_pattern);
  const std::string_view dir =
      cut == std::string_view::npos ? "" : search_pattern.substr(0, cut + 1);
  const std::string_view name_pattern = search_pattern.substr(dir.size());
  const std::string directory = dir.empty() ? std::string(".") : host_path(dir);
  if (name_pattern.find_first_of("*?") == std::string_view::npos) {
    return look_up_name(directory, name_pattern, listings, names);
  }
  return search_directory(directory, name_pattern, names);
}

int list_files(std::string_view search_pattern, std::vector<std::string>& names) {
  DirectoryListings listings;
  return list_files(search_pattern, names, listings);
}

NameParts split_name(std::string_view dir_prefix, std::string_view listed_name) {
  NameParts parts;
  parts.base_name = std::string(dir_prefix);
  parts.base_name.append(listed_name.substr(0, listed_name.find('.')));
  const std::size_t dot = listed_name.rfind('.');
  if (dot != std::string_view::npos) parts.extension = std::string(listed_name.substr(dot + 1));
  return parts;
}

}  // namespace zelv::driver

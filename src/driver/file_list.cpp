#include "driver/file_list.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace zelv::driver {
namespace {

constexpr std::string_view kEveryFile = "*.*";

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool glob_match(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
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

// Regular files are kept; a link whose target is gone is kept too, so its failure is reported.
bool keep_entry(const std::string& directory, const dirent& entry) {
  if (entry.d_name[0] == '.') return false;
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  const std::string path = directory + "/" + entry.d_name;
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
  return entry.d_type == DT_LNK;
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
  return out;
}

int list_files(std::string_view search_pattern, std::vector<std::string>& names) {
  names.clear();
  const std::size_t cut = last_separator(search_pattern);
  const std::string_view dir =
      cut == std::string_view::npos ? "" : search_pattern.substr(0, cut + 1);
  const std::string_view name_pattern = search_pattern.substr(dir.size());
  std::string directory = dir.empty() ? std::string(".") : host_path(dir);
  std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(directory.c_str()), closedir);
  if (!handle) return -1;
  bool any_match = false;
  while (const dirent* entry = readdir(handle.get())) {
    if (!wildcard_match(name_pattern, entry->d_name)) continue;
    if (std::string_view(entry->d_name) == "." || std::string_view(entry->d_name) == "..") continue;
    any_match = true;
    if (keep_entry(directory, *entry)) names.emplace_back(entry->d_name);
  }
  if (!any_match) return -1;
  std::sort(names.begin(), names.end());
  return static_cast<int>(names.size());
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

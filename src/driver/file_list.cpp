#include "driver/file_list.hpp"

#include <algorithm>
#include <utility>

namespace zelv::driver {
namespace {

constexpr std::string_view kEveryFile = "*.*";

bool glob_match(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // A "*" of the pattern is a wildcard even where the name has one.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || files::fold(pattern[p]) == files::fold(name[n]))) {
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

bool is_dot_entry(std::string_view name) { return name == "." || name == ".."; }

FileList sorted(FileList list) {
  std::sort(list.names.begin(), list.names.end());
  if (!list.names.empty()) list.status = ListStatus::files;
  return list;
}

// Read afresh: a wildcard names what is there now.
FileList search_directory(const std::string& directory, std::string_view name_pattern) {
  FileList list;
  files::walk_directory(directory, [&](std::string_view name, files::EntryKind kind) {
    if (!wildcard_match(name_pattern, name) || is_dot_entry(name)) return;
    list.status = ListStatus::no_files;
    if (name[0] != '.' && files::is_file(directory, name, kind)) list.names.emplace_back(name);
  });
  return sorted(std::move(list));
}

FileList look_up_name(const std::string& directory, std::string_view name,
                      files::Listings& listings) {
  FileList list;
  if (name.empty() || is_dot_entry(name)) return list;
  for (const files::ListedName& entry : listings.look_up(directory, name)) {
    if (is_dot_entry(entry.name)) continue;
    list.status = ListStatus::no_files;
    if (entry.name[0] != '.' && files::is_file(directory, entry)) list.names.push_back(entry.name);
  }
  return sorted(std::move(list));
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

FileList list_files(std::string_view search_pattern, files::Listings& listings) {
  const std::size_t cut = last_separator(search_pattern);
  const std::string_view dir =
      cut == std::string_view::npos ? "" : search_pattern.substr(0, cut + 1);
  const std::string_view name_pattern = search_pattern.substr(dir.size());
  const std::string directory = dir.empty() ? std::string(".") : host_path(dir);
  if (name_pattern.find_first_of("*?") == std::string_view::npos) {
    return look_up_name(directory, name_pattern, listings);
  }
  return search_directory(directory, name_pattern);
}

FileList list_files(std::string_view search_pattern) {
  files::Listings listings;
  return list_files(search_pattern, listings);
}

FileList list_directory(const std::string& host_directory) {
  return search_directory(host_directory, kEveryFile);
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

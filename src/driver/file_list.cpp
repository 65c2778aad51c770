#include "driver/file_list.hpp"

#include <algorithm>
#include <utility>

#include "format/names.hpp"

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
FileList search_directory(const std::string& directory, std::string_view name_pattern,
                          files::Listings& listings) {
  FileList list;
  listings.walk(directory, [&](std::string_view name, files::EntryKind kind) {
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

std::string host_path(std::string_view path) { return std::string(path); }

namespace {

void list_container_files(files::InnerTrees& trees, const std::string& path,
                          const std::string& prefix, std::vector<std::string>& out) {
  const auto names = trees.names_in(path + "/");
  if (!names) return;
  std::vector<std::string> found;
  for (const files::ListedName& entry : *names) {
    if (entry.kind == files::EntryKind::regular && entry.name[0] != '.')
      found.push_back(entry.name);
  }
  std::sort(found.begin(), found.end());
  for (const std::string& name : found) {
    const std::string inner = std::string(path).append("/").append(name);
    if (trees.holds_directory(inner)) {
      list_container_files(trees, inner, prefix + name + "/", out);
    } else {
      out.push_back(prefix + name);
    }
  }
}

}  // namespace

bool list_container(const std::string& path, const std::string& prefix, files::Listings& listings,
                    std::vector<std::string>& names) {
  files::InnerTrees* trees = listings.inner_trees();
  if (trees == nullptr || !trees->holds_directory(path)) return false;
  list_container_files(*trees, path, prefix, names);
  return true;
}

namespace {

FileList with_containers_opened(FileList list, const std::string& directory,
                                files::Listings& listings) {
  files::InnerTrees* trees = listings.inner_trees();
  if (trees == nullptr || list.status != ListStatus::files) return list;
  std::vector<std::string> names;
  for (const std::string& name : list.names) {
    const std::string path = std::string(directory).append("/").append(name);
    if (!list_container(path, name + "/", listings, names)) names.push_back(name);
  }
  list.names = std::move(names);
  if (list.names.empty()) list.status = ListStatus::no_files;
  return list;
}

// A directory inside a disk image or archive named without a separator after it: the system
// cannot tell it is one, so it is listed here.
FileList directory_in_container(const std::string& directory, std::string_view name,
                                files::Listings& listings, FileList otherwise) {
  files::InnerTrees* trees = listings.inner_trees();
  if (trees == nullptr || name.empty() || is_dot_entry(name)) return otherwise;
  FileList list;
  const std::string path = directory + "/" + std::string(name);
  list_container_files(*trees, path, std::string(name) + "/", list.names);
  if (!list.names.empty()) list.status = ListStatus::files;
  return list.names.empty() ? otherwise : list;
}

}  // namespace

FileList list_files(std::string_view search_pattern, files::Listings& listings) {
  const std::size_t cut = last_separator(search_pattern);
  const std::string_view dir =
      cut == std::string_view::npos ? "" : search_pattern.substr(0, cut + 1);
  const std::string_view name_pattern = search_pattern.substr(dir.size());
  const std::string directory = dir.empty() ? std::string(".") : host_path(dir);
  if (name_pattern.find_first_of("*?") == std::string_view::npos) {
    FileList list = look_up_name(directory, name_pattern, listings);
    if (list.status != ListStatus::files)
      return directory_in_container(directory, name_pattern, listings, std::move(list));
    return with_containers_opened(std::move(list), directory, listings);
  }
  return with_containers_opened(search_directory(directory, name_pattern, listings), directory,
                                listings);
}

FileList list_named_file(std::string_view path, files::Listings& listings) {
  const std::size_t cut = last_separator(path);
  const std::string directory =
      cut == std::string_view::npos ? std::string(".") : std::string(path.substr(0, cut + 1));
  return with_containers_opened(
      look_up_name(directory, path.substr(cut == std::string_view::npos ? 0 : cut + 1), listings),
      directory, listings);
}

FileList list_files(std::string_view search_pattern) {
  files::Listings listings;
  return list_files(search_pattern, listings);
}

FileList list_directory(const std::string& host_directory, files::Listings& listings) {
  return with_containers_opened(search_directory(host_directory, kEveryFile, listings),
                                host_directory, listings);
}

FileList list_pictures(const std::string& host_directory, files::Listings& listings) {
  FileList list;
  listings.walk(host_directory, [&](std::string_view name, files::EntryKind kind) {
    if (name[0] == '.' || kind_of_name(name) == ScreenKind::none || names_palette_file(name))
      return;
    if (files::is_file(host_directory, name, kind)) list.names.emplace_back(name);
  });
  return sorted(std::move(list));
}

}  // namespace zelv::driver

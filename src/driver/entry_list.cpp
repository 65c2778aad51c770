#include "driver/entry_list.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string_view>

#include "driver/file_list.hpp"
#include "driver/tree_walk.hpp"
#include "format/names.hpp"

namespace zelv::driver {
namespace {

enum class Named : std::uint8_t { nothing, directory, file };

Named what_is_named(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return Named::nothing;
  return S_ISDIR(info.st_mode) ? Named::directory : Named::file;
}

std::string folded(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A file named by itself, no pattern nor a directory around it.
bool named_alone(std::string_view pattern, const FileList& list, std::size_t dir_length) {
  const std::string_view leaf = pattern.substr(dir_length);
  return leaf.find_first_of("*?") == std::string_view::npos && list.names.size() == 1 &&
         folded(list.names.front()) == folded(leaf);
}

// Palette files and page 1 of a pair go with their pictures: met in a listing, they are no
// entries of their own.
void drop_companions(std::vector<Entry>& entries) {
  std::set<std::string> pages;
  for (const Entry& entry : entries) {
    const std::string page1 = page1_name(entry.name, kind_of_name(entry.name));
    if (!page1.empty()) pages.insert(entry.host_prefix + folded(page1));
  }
  std::erase_if(entries, [&pages](const Entry& entry) {
    return names_palette_file(entry.name) || pages.contains(entry.host_prefix + folded(entry.name));
  });
}

}  // namespace

ArgumentEntries list_argument(const std::string& argument, bool recursive, bool folder,
                              files::Listings& listings) {
  // The shell has expanded the patterns it saw: an argument that names a file is that file.
  const Named named = argument.empty() ? Named::nothing : what_is_named(argument);
  // With --recursive a disk image or archive is walked as the directory it stands for.
  files::InnerTrees* trees = listings.inner_trees();
  const bool directory =
      !argument.empty() &&
      (is_separator(argument.back()) || named == Named::directory ||
       (recursive && trees != nullptr && trees->holds_directory(host_path(argument))));
  const PathSearch search = parse_path_argument(argument, directory);
  if (recursive && directory) {
    ArgumentEntries walked = walk_tree(search.dir_prefix, listings);
    for (Entry& entry : walked.entries) entry.argument_prefix = search.dir_prefix.size();
    drop_companions(walked.entries);
    return walked;
  }
  ArgumentEntries listed;
  const FileList list = named == Named::file && !directory
                            ? list_named_file(argument, listings)
                            : list_files(search.search_pattern, listings);
  if (list.status != ListStatus::files) return listed;
  const std::string host_prefix = host_path(search.dir_prefix);
  // One file, not one inside a disk image or archive: its folder's pictures around it.
  if (folder && !directory && list.names.size() == 1 &&
      list.names[0].find('/') == std::string::npos) {
    const std::string& name = list.names[0];
    const FileList pictures =
        list_pictures(host_prefix.empty() ? std::string(".") : host_prefix, listings);
    const auto after = std::upper_bound(pictures.names.begin(), pictures.names.end(), name);
    listed.entries.push_back({search.dir_prefix, host_prefix, name});
    for (auto at = after; at != pictures.names.end(); ++at) {
      listed.entries.push_back({search.dir_prefix, host_prefix, *at});
    }
    for (auto at = pictures.names.begin(); at != after; ++at) {
      if (*at != name) listed.entries.push_back({search.dir_prefix, host_prefix, *at});
    }
    return listed;
  }
  listed.entries.reserve(list.names.size());
  for (const std::string& name : list.names) {
    listed.entries.push_back({search.dir_prefix, host_prefix, name, search.dir_prefix.size()});
  }
  if (!named_alone(search.search_pattern, list, search.dir_prefix.size())) {
    drop_companions(listed.entries);
  }
  return listed;
}

}  // namespace zelv::driver

#include "driver/entry_list.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "driver/file_list.hpp"
#include "driver/tree_walk.hpp"

namespace zelv::driver {
namespace {

bool names_directory(const std::string& path) {
  struct stat info;
  return stat(host_path(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

ArgumentEntries list_argument(const std::string& argument, bool recursive, bool folder,
                              files::Listings& listings) {
  const bool directory =
      !argument.empty() && (is_separator(argument.back()) || names_directory(argument));
  const PathSearch search = parse_path_argument(argument, directory);
  if (recursive && directory) return walk_tree(search.dir_prefix, listings);
  ArgumentEntries listed;
  const FileList list = list_files(search.search_pattern, listings);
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
    listed.entries.push_back({search.dir_prefix, host_prefix, name});
  }
  return listed;
}

}  // namespace zelv::driver

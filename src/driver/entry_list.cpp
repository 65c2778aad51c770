#include "driver/entry_list.hpp"

#include <sys/stat.h>

#include "driver/file_list.hpp"
#include "driver/tree_walk.hpp"

namespace zelv::driver {
namespace {

bool names_directory(const std::string& path) {
  struct stat info;
  return stat(host_path(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

ArgumentEntries list_argument(const std::string& argument, bool recursive,
                              files::Listings& listings) {
  // With --recursive a disk image or archive is walked as the directory it stands for.
  files::InnerTrees* trees = listings.inner_trees();
  const bool directory =
      !argument.empty() &&
      (is_separator(argument.back()) || names_directory(argument) ||
       (recursive && trees != nullptr && trees->holds_directory(host_path(argument))));
  const PathSearch search = parse_path_argument(argument, directory);
  if (recursive && directory) return walk_tree(search.dir_prefix, listings);
  ArgumentEntries listed;
  const FileList list = list_files(search.search_pattern, listings);
  if (list.status != ListStatus::files) return listed;
  const std::string host_prefix = host_path(search.dir_prefix);
  listed.entries.reserve(list.names.size());
  for (const std::string& name : list.names) {
    listed.entries.push_back({search.dir_prefix, host_prefix, name});
  }
  return listed;
}

}  // namespace zelv::driver

#pragma once

#include <string>

#include "driver/entry_list.hpp"

namespace zelv::driver {

// Directories below a directory argument that a walk enters at most.
inline constexpr int kMaxTreeDepth = 64;

// The files of the directory `dir_prefix` (as typed, ending in a separator) and of every
// directory below it: each directory's files as a directory argument lists them, then its
// subdirectories in name order, the folders of disk images and archives in it (and of those
// inside them) among them as "disk.dsk/SUB". Links to directories are not followed and no
// directory is entered twice, so that a loop of links or mounts ends. `dir_prefix` may be a
// container or a folder inside one.
ArgumentEntries walk_tree(const std::string& dir_prefix, files::Listings& listings);
inline ArgumentEntries walk_tree(const std::string& dir_prefix) {
  files::Listings listings;
  return walk_tree(dir_prefix, listings);
}

}  // namespace zelv::driver

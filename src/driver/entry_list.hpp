#pragma once

#include <string>
#include <vector>

#include "files/directory_listing.hpp"

namespace zelv::driver {

// One file of the run: the path printed is `shown_prefix` + `name`, the file opened
// `host_prefix` + `name`. They differ where the typed prefix has backslashes: in a listed name a
// backslash is part of the name (the second byte of many Shift-JIS characters).
struct Entry {
  std::string shown_prefix;
  std::string host_prefix;
  std::string name;
};

struct ArgumentEntries {
  std::vector<Entry> entries;         // empty: the argument matched no file
  std::vector<std::string> too_deep;  // directories below it not entered, as printed
};

// The entries of one path argument, in the order they are shown; with `recursive` a directory
// argument brings the files of every directory below it. With `folder` an argument that names one
// file brings it first, then the other pictures of its folder in name order from it on, round to
// those before it: a picture opened from a file manager browses its folder.
ArgumentEntries list_argument(const std::string& argument, bool recursive, bool folder,
                              files::Listings& listings);

}  // namespace zelv::driver

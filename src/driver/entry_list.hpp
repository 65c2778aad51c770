#pragma once

#include <string>
#include <vector>

#include "files/directory_listing.hpp"

namespace zelv::driver {

// One file of the run: the path printed is `shown_prefix` + `name`, the file opened
// `host_prefix` + `name`; the path's first `argument_prefix` bytes are its argument's directory,
// below which --tree keeps the rest.
struct Entry {
  std::string shown_prefix;
  std::string host_prefix;
  std::string name;
  std::size_t argument_prefix = 0;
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

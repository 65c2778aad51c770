#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "palette/palette_lookup.hpp"

namespace zelv::driver {

// What one path argument asks for: a wildcard search and the prefix of every listed name.
struct PathSearch {
  std::string search_pattern;
  std::string dir_prefix;
};

// Backslash and colon end a directory part as on the PC-98; so does "/" here.
constexpr bool is_separator(char c) { return c == '\\' || c == ':' || c == '/'; }

// An argument ending in a separator, or naming a directory, lists every file in it.
PathSearch parse_path_argument(std::string_view argument, bool names_directory);

// "*" and "?" as the PC-98 matched them, letters without regard to case; "X.*" also matches "X".
bool wildcard_match(std::string_view pattern, std::string_view name);

// A path as typed (backslashes allowed) as this system names it. A colon that ends it ends a
// directory part, so a name put after it goes into that directory.
std::string host_path(std::string_view path);

// The names of the directories that names without wildcards were looked for in by case, each
// read once: a shell gives one name per file, and the run writes files beside its pictures.
class DirectoryListings {
 public:
  struct Entry {
    std::string folded;  // ASCII letters in upper case
    std::string name;
    unsigned char type;  // d_type
  };
  // Sorted by folded name; empty when the directory cannot be read.
  const std::vector<Entry>& of(const std::string& directory);

 private:
  std::map<std::string, std::vector<Entry>> by_directory_;
};

// What one run keeps of the directories it looks into: for its path arguments, and for the
// palette files' names.
struct RunListings {
  DirectoryListings path_names;
  palette::ListingsForRun palette_names;
};

// The regular files the pattern matches, in byte order of their names; hidden (dot) files,
// directories, devices, FIFOs and sockets are dropped. -1 when nothing matches or the search
// cannot start. A pattern without wildcards is the exact name when it exists, else the names
// differing from it in case alone, from `listings`.
int list_files(std::string_view search_pattern, std::vector<std::string>& names,
               DirectoryListings& listings);
int list_files(std::string_view search_pattern, std::vector<std::string>& names);

struct NameParts {
  std::string base_name;  // directory prefix and name up to the name's first dot
  std::string extension;  // after the name's last dot; empty without one
};
NameParts split_name(std::string_view dir_prefix, std::string_view listed_name);

}  // namespace zelv::driver

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/directory_listing.hpp"

namespace zelv::driver {

// What one path argument asks for: a wildcard search and the prefix of every listed name.
struct PathSearch {
  std::string search_pattern;
  std::string dir_prefix;
};

// The host's one separator: a backslash or a colon, which ended a directory part on the PC-98,
// is a byte of a name here (a Shift-JIS character's second byte among them).
constexpr bool is_separator(char c) { return c == '/'; }

// An argument ending in a separator, or naming a directory, lists every file in it.
PathSearch parse_path_argument(std::string_view argument, bool names_directory);

// "*" and "?" as the PC-98 matched them, letters without regard to case; "X.*" also matches "X".
bool wildcard_match(std::string_view pattern, std::string_view name);

// A path as typed as this system names it: as it is.
std::string host_path(std::string_view path);

enum class ListStatus : std::uint8_t {
  files,         // `names` holds them
  no_files,      // names matched, but none of a regular file
  nothing_found  // nothing matched, or the directory cannot be read
};

struct FileList {
  ListStatus status = ListStatus::nothing_found;
  std::vector<std::string> names;
};

// The regular files the pattern matches, in byte order of their names; hidden (dot) files,
// directories, devices, FIFOs and sockets are dropped. A disk image or archive among them (by
// content) is listed as a directory in its place: its files as "NAME/ENTRY", in byte order, one
// inside it the same way, when `listings` has the run's inner trees. A pattern without wildcards is
// the exact name when it exists, else the names differing from it in case alone, from `listings`.
FileList list_files(std::string_view search_pattern, files::Listings& listings);
FileList list_files(std::string_view search_pattern);
// The one file an argument names, whatever bytes its name holds ("*", "?"): a disk image or
// archive listed as a directory, as `list_files` lists it.
FileList list_named_file(std::string_view path, files::Listings& listings);
// What a directory argument lists, for a directory as this system names it.
FileList list_directory(const std::string& host_directory, files::Listings& listings);

// The regular files of a directory whose names tell a kind of picture (no palette file), in byte
// order of their names; disk images and archives are not opened.
FileList list_pictures(const std::string& host_directory, files::Listings& listings);

// When the file at `path` is a disk image or archive (by content), appends its files to `names`
// as `prefix` + their path inside it, as `list_files` lists them, and returns true. For a walk
// that meets the file in a directory: `prefix` is how the walk names the file, with a '/'.
bool list_container(const std::string& path, const std::string& prefix, files::Listings& listings,
                    std::vector<std::string>& names);

}  // namespace zelv::driver

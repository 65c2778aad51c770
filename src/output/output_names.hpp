#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace zelv::output {

// Where a name may be cut to at most `room` bytes without splitting a character: a UTF-8
// sequence when the name is UTF-8 up to there, else a Shift-JIS pair.
std::size_t character_cut(std::string_view name, std::size_t room);

// A file name of at most 255 bytes: `name` cut at a character boundary to leave room for
// `suffix_bytes` more.
std::string_view fitted_name(std::string_view name, std::size_t suffix_bytes);

// The folders part of a path `claim` gave for a NAME with folders in it, to be made; "" else.
std::string_view folders_of(std::string_view claimed, std::string_view name);

// The names every writer of one run has taken, so that no output replaces another: snapshots and
// exports may share a directory, and one listed name may come twice.
class OutputNames {
 public:
  // DIRECTORY/PREFIX NAME SUFFIX, or PREFIX NAME~2 SUFFIX and on when an earlier output of the
  // run took that name in that directory; NAME cut so that the file name fits. A NAME with
  // folders in it (A/B/FILE) goes into them below DIRECTORY, each folder a name of its own
  // (one of nothing, "." or ".." is "_").
  std::string claim(std::string_view directory, std::string_view prefix, std::string_view name,
                    std::string_view suffix);

 private:
  std::string directory_key(const std::string& directory);

  std::map<std::string, std::string> keys_;  // directory as given -> the directory it is
  std::set<std::string> taken_;              // key "/" file name
};

}  // namespace zelv::output

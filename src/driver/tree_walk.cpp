#include "driver/tree_walk.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "driver/file_list.hpp"

namespace zelv::driver {
namespace {

using DirectoryId = std::pair<dev_t, ino_t>;

struct Subdirectory {
  std::string name;
  DirectoryId id;
};

// A directory itself, never through a link: lstat, asked only of names that are not plainly
// regular files or links.
std::vector<Subdirectory> subdirectories(const std::string& host_directory) {
  std::vector<Subdirectory> found;
  files::walk_directory(host_directory, [&](std::string_view name, files::EntryKind kind) {
    if (name[0] == '.' || (kind != files::EntryKind::other && kind != files::EntryKind::unknown)) {
      return;
    }
    struct stat info;
    std::string path = host_directory + "/" + std::string(name);
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      found.push_back({std::string(name), {info.st_dev, info.st_ino}});
    }
  });
  std::sort(found.begin(), found.end(),
            [](const Subdirectory& a, const Subdirectory& b) { return a.name < b.name; });
  return found;
}

class TreeWalk {
 public:
  explicit TreeWalk(files::Listings& listings) : listings_(listings) {}
  ArgumentEntries take() { return std::move(walked_); }

  void enter(const std::string& shown, const std::string& host, int depth) {
    const FileList files = list_directory(host, listings_);
    for (const std::string& name : files.names) walked_.entries.push_back({shown, host, name});
    for (Subdirectory& sub : subdirectories(host)) {
      if (!visited_.insert(sub.id).second) continue;
      const std::string shown_sub = shown + sub.name + "/";
      if (depth == kMaxTreeDepth) {
        walked_.too_deep.push_back(shown_sub);
        continue;
      }
      enter(shown_sub, host + sub.name + "/", depth + 1);
    }
  }

  void visited(const std::string& host) {
    struct stat info;
    if (::stat(host.c_str(), &info) == 0) visited_.insert({info.st_dev, info.st_ino});
  }

 private:
  files::Listings& listings_;
  ArgumentEntries walked_;
  std::set<DirectoryId> visited_;
};

}  // namespace

ArgumentEntries walk_tree(const std::string& dir_prefix, files::Listings& listings) {
  const std::string host = host_path(dir_prefix);
  TreeWalk walk(listings);
  walk.visited(host);
  walk.enter(dir_prefix, host, 0);
  return walk.take();
}

}  // namespace zelv::driver

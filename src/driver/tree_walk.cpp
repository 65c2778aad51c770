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
  std::string name;  // below the directory walked; through containers, "disk.dsk/SUB"
  DirectoryId id;
  bool inner = false;  // inside a disk image or archive: no host directory, never a loop
};

bool is_host_directory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folders of the container or container folder at `path` (without a separator after it),
// and those of the containers inside it: its files, theirs among them, are listed with it.
void container_folders(files::InnerTrees& trees, const std::string& path, const std::string& prefix,
                       std::vector<Subdirectory>& out) {
  const auto names = trees.names_in(path + "/");
  if (!names) return;
  for (const files::ListedName& entry : *names) {
    if (entry.name.empty() || entry.name[0] == '.') continue;
    const std::string inner = path + "/" + entry.name;
    if (entry.kind == files::EntryKind::other)
      out.push_back({prefix + entry.name, {}, true});
    else if (entry.kind == files::EntryKind::regular && trees.holds_directory(inner))
      container_folders(trees, inner, prefix + entry.name + "/", out);
  }
}

// A directory itself, never through a link: lstat, asked only of names that are not plainly
// regular files or links. The folders of the containers in it come with its own, in one order.
std::vector<Subdirectory> subdirectories(const std::string& host_directory,
                                         files::InnerTrees* trees) {
  std::vector<Subdirectory> found;
  if (!is_host_directory(host_directory)) {
    std::string place = host_directory;
    while (place.size() > 1 && place.ends_with('/')) place.pop_back();
    if (trees) container_folders(*trees, place, "", found);
  } else {
    std::vector<std::string> files;
    files::walk_directory(host_directory, [&](std::string_view name, files::EntryKind kind) {
      if (name[0] == '.' || kind == files::EntryKind::link) return;
      std::string path = host_directory + "/" + std::string(name);
      if (kind == files::EntryKind::regular) {
        files.emplace_back(name);
        return;
      }
      struct stat info;
      if (::lstat(path.c_str(), &info) != 0) return;
      if (S_ISDIR(info.st_mode))
        found.push_back({std::string(name), {info.st_dev, info.st_ino}});
      else if (S_ISREG(info.st_mode))
        files.emplace_back(name);
    });
    // Asked of the listing already, which remembers what is none.
    if (trees) {
      for (const std::string& name : files) {
        std::string path = host_directory;
        path.append("/").append(name);
        if (trees->holds_directory(path)) container_folders(*trees, path, name + "/", found);
      }
    }
  }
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
    for (Subdirectory& sub : subdirectories(host, listings_.inner_trees())) {
      if (!sub.inner && !visited_.insert(sub.id).second) continue;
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

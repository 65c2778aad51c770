#include "palette/palette_lookup.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace zelv::palette {
namespace {

// Pictures copied from MSX disks come with names in either case. ASCII letters only: the names
// an MSX writes have no others that fold.
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The names of the directory looked in last, kept while it is unchanged: a run over a collection
// looks for palette files in the same directory again and again.
class DirectoryNames {
 public:
  // The names equal to `leaf` but for case, in byte order; empty when the directory is unreadable.
  std::vector<std::string> matching(const std::string& directory, std::string_view leaf) {
    refresh(directory);
    const std::string key = folded(leaf);
    std::vector<std::string> names;
    auto it = std::lower_bound(names_.begin(), names_.end(), std::make_pair(key, std::string()));
    for (; it != names_.end() && it->first == key; ++it) names.push_back(it->second);
    return names;
  }

 private:
  void refresh(const std::string& directory) {
    struct stat info;
    if (::stat(directory.c_str(), &info) != 0) {
      directory_.clear();
      names_.clear();
      return;
    }
    if (directory == directory_ && info.st_ino == inode_ && info.st_dev == device_ &&
        info.st_mtim.tv_sec == modified_.tv_sec && info.st_mtim.tv_nsec == modified_.tv_nsec) {
      return;
    }
    directory_ = directory;
    inode_ = info.st_ino;
    device_ = info.st_dev;
    modified_ = info.st_mtim;
    names_.clear();
    if (DIR* dir = ::opendir(directory.c_str())) {
      while (const dirent* entry = ::readdir(dir))
        names_.emplace_back(folded(entry->d_name), entry->d_name);
      ::closedir(dir);
    }
    std::sort(names_.begin(), names_.end());
  }

  std::string directory_;
  ino_t inode_ = 0;
  dev_t device_ = 0;
  struct timespec modified_ {};
  std::vector<std::pair<std::string, std::string>> names_;  // (folded, as it stands), sorted
};

}  // namespace

std::vector<std::string> case_variants(const std::string& path) {
  static DirectoryNames last_directory;
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : directory;
  const std::string_view leaf = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  std::vector<std::string> names;
  for (std::string& name : last_directory.matching(directory, leaf)) {
    if (name != leaf) names.push_back(prefix + name);
  }
  return names;
}

}  // namespace zelv::palette

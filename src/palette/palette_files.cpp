#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "palette/palette.hpp"

namespace zelv::palette {
namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, for callers that must know whether the close succeeded.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A palette file is an ordinary file: on the MSX and on MS-DOS a directory cannot be opened for
// reading, and a FIFO or device here would block or never end.
int open_for_reading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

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

// The other names in the file's directory that differ from it only in case, in byte order so
// that the choice does not depend on the directory's order.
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

}  // namespace

std::optional<std::size_t> read_palette_file(const std::string& name,
                                             std::span<std::uint8_t> dest) {
  int fd = open_for_reading(name);
  if (fd < 0) {
    for (const std::string& variant : case_variants(name)) {
      fd = open_for_reading(variant);
      if (fd >= 0) break;
    }
  }
  if (fd < 0) return std::nullopt;
  FileDescriptor file(fd);

  const std::size_t limit = std::min(dest.size(), kPaletteFileReadLimit);
  std::size_t count = 0;
  while (count < limit) {
    const ssize_t got = ::read(file.get(), dest.data() + count, limit - count);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    count += static_cast<std::size_t>(got);
  }
  return count;
}

RgbFileResult write_rgb_file(const std::string& name, const RgbTable& colours) {
  // No O_TRUNC: bytes after the first 48 of an existing file stay. O_NONBLOCK: a FIFO without a
  // reader refuses at once instead of blocking the run.
  FileDescriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!file.valid()) return RgbFileResult::open_failed;

  std::size_t done = 0;
  while (done < colours.size()) {
    const ssize_t put = ::write(file.get(), colours.data() + done, colours.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return RgbFileResult::write_failed;
    done += static_cast<std::size_t>(put);
  }
  return file.close() ? RgbFileResult::written : RgbFileResult::write_failed;
}

}  // namespace zelv::palette

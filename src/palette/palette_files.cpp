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

// A palette file is an ordinary file; on the MSX and on MS-DOS a directory cannot be opened
// for reading, so one here is not a palette file either.
int open_for_reading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Pictures copied from MSX disks come with names in either case. ASCII letters only: the names
// an MSX writes have no others that fold.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

// The other names in the file's directory that differ from it only in case, in byte order so
// that the choice does not depend on the directory's order.
std::vector<std::string> case_variants(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : directory;
  const std::string_view leaf = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);

  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != leaf && same_ignoring_case(name, leaf)) names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  for (auto& name : names) name = prefix + name;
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
  // No O_TRUNC: bytes after the first 48 of an existing file stay.
  FileDescriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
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

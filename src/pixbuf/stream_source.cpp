#include "pixbuf/stream_source.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "files/directory_listing.hpp"
#include "files/file_io.hpp"

namespace zelv::pixbuf {
namespace {

// The name a descriptor was opened by; empty for a pipe, a socket or a file since deleted.
std::string name_behind(const std::string& link) {
  std::array<char, 4096> name{};
  const ssize_t length = readlink(link.c_str(), name.data(), name.size() - 1);
  if (length <= 0 || name[0] != '/') return {};
  std::string path(name.data(), static_cast<std::size_t>(length));
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) return {};
  return path;
}

// Whether the file `path` names begins with `bytes` and, when `whole`, ends there too.
bool holds(const std::string& path, std::span<const std::uint8_t> bytes, bool whole) {
  files::Opened opened = files::File::open_regular(path);
  if (opened.error) return false;
  std::vector<std::uint8_t> read(bytes.size() + (whole ? 1 : 0));
  const files::ReadCount count = opened.file.read_up_to_at(0, read);
  if (count.error || count.count != (whole ? bytes.size() : read.size())) return false;
  return std::equal(bytes.begin(), bytes.end(), read.begin());
}

// Whether the descriptor itself, a regular file, begins with `head`. Asked of the descriptor,
// not through its link, it costs no open: a process holds a few descriptors that are no file
// (a terminal, a pipe, /dev/null) and the loader runs once for each thumbnail. A descriptor
// that cannot be read at its offset (opened for writing alone) is asked through its link.
bool starts_with(int fd, const std::string& link, std::span<const std::uint8_t> head) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (static_cast<std::uint64_t>(info.st_size) < head.size()) return false;
  std::vector<std::uint8_t> read(head.size());
  std::size_t got = 0;
  while (got < read.size()) {
    const ssize_t count =
        ::pread(fd, read.data() + got, read.size() - got, static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return holds(link, head, false);
    if (count == 0) return false;
    got += static_cast<std::size_t>(count);
  }
  return std::equal(head.begin(), head.end(), read.begin());
}

}  // namespace

std::vector<std::string> open_files_starting_with(std::span<const std::uint8_t> head) {
  std::vector<std::string> names;
  if (head.empty()) return names;
  const std::string fds = "/proc/self/fd";
  const files::Listing listing = files::Listing::of_directory(fds);
  for (const files::ListedName& entry : listing.names()) {
    if (entry.name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string link = fds + "/" + entry.name;
    // Read through the descriptor itself: its name may lead elsewhere by now.
    const int fd = static_cast<int>(std::strtol(entry.name.c_str(), nullptr, 10));
    if (!starts_with(fd, link, head)) continue;
    std::string name = name_behind(link);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

std::string file_holding(const std::vector<std::string>& names, std::span<const std::uint8_t> file,
                         bool whole) {
  std::string found;
  for (const std::string& name : names) {
    if (!holds(name, file, whole)) continue;
    if (!found.empty()) return {};
    found = name;
  }
  return found;
}

}  // namespace zelv::pixbuf

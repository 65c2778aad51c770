#include "driver/dump_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zelv::driver {

LoadResult load_dump(const std::string& path, ImageBuffer& buffer) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {LoadStatus::open_failed};
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return {LoadStatus::read_failed};
  }
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      return {LoadStatus::read_failed};
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  close(fd);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.end(), 0);
  return {LoadStatus::loaded, filled};
}

}  // namespace zelv::driver

#include "containers/container.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "containers/archive.hpp"
#include "containers/fat_image.hpp"

namespace zelv::containers {
namespace {

// Closes on every way out unless handed on.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// Up to `count` bytes from the file's start; fewer where it ends sooner.
bool read_start(int fd, std::size_t count, std::vector<std::uint8_t>& out) {
  out.resize(count);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd, out.data() + got, count - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

Opened open_disk(std::vector<std::uint8_t> bytes) {
  const auto geometry = fat_geometry(bytes, bytes.size());
  if (!geometry) return {nullptr, ContainerError::not_a_container};
  return {open_fat_image(std::move(bytes), *geometry), ContainerError::none};
}

}  // namespace

Opened open_container(std::vector<std::uint8_t> bytes) {
  const std::size_t look = std::min(bytes.size(), kDetectBytes);
  switch (detect_container(std::span(bytes).first(look), bytes.size())) {
    case ContainerKind::disk_image:
      if (bytes.size() > kDiskImageLimit) return {nullptr, ContainerError::image_too_large};
      return open_disk(std::move(bytes));
    case ContainerKind::archive:
    case ContainerKind::packed_stream:
      return open_archive_memory(std::move(bytes));
    case ContainerKind::none:
      break;
  }
  return {nullptr, ContainerError::not_a_container};
}

Opened open_container_file(const std::string& path) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0) return {nullptr, ContainerError::open_failed};
  if (!S_ISREG(st.st_mode)) return {nullptr, ContainerError::not_a_container};
  std::vector<std::uint8_t> start;
  if (!read_start(file.fd, kDetectBytes, start)) return {nullptr, ContainerError::read_failed};
  const auto size = static_cast<std::uint64_t>(st.st_size);
  switch (detect_container(start, size)) {
    case ContainerKind::disk_image: {
      if (size > kDiskImageLimit) return {nullptr, ContainerError::image_too_large};
      std::vector<std::uint8_t> image;
      if (!read_start(file.fd, static_cast<std::size_t>(size), image))
        return {nullptr, ContainerError::read_failed};
      return open_disk(std::move(image));
    }
    case ContainerKind::archive:
    case ContainerKind::packed_stream:
      return open_archive_fd(file.release());
    case ContainerKind::none:
      break;
  }
  return {nullptr, ContainerError::not_a_container};
}

Opened open_inner_container(Container& outer, std::size_t index, int depth) {
  if (depth >= kMaxNesting) return {nullptr, ContainerError::nesting_too_deep};
  EntryData data = outer.read(index, kInnerContainerLimit);
  if (data.error != ContainerError::none) return {nullptr, data.error};
  return open_container(std::move(data.bytes));
}

}  // namespace zelv::containers

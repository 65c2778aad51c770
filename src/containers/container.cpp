#include "containers/container.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "containers/archive.hpp"
#include "containers/fat_image.hpp"
#include "files/file_io.hpp"

namespace zelv::containers {
namespace {

// Up to `count` bytes from the file's start; fewer where it ends sooner.
bool read_start(const files::File& file, std::size_t count, std::vector<std::uint8_t>& out) {
  out.resize(count);
  const files::ReadCount read = file.read_up_to_at(0, out);
  if (read.error) return false;
  out.resize(read.count);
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
  auto [file, error] = files::File::open_regular(path);
  if (error.status == files::IoStatus::not_regular)
    return {nullptr, ContainerError::not_a_container};
  struct stat st {};
  if (error || ::fstat(file.fd(), &st) != 0) return {nullptr, ContainerError::open_failed};
  std::vector<std::uint8_t> start;
  if (!read_start(file, kDetectBytes, start)) return {nullptr, ContainerError::read_failed};
  const auto size = static_cast<std::uint64_t>(st.st_size);
  switch (detect_container(start, size)) {
    case ContainerKind::disk_image: {
      if (size > kDiskImageLimit) return {nullptr, ContainerError::image_too_large};
      std::vector<std::uint8_t> image;
      if (!read_start(file, static_cast<std::size_t>(size), image))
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

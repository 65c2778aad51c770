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

std::vector<std::size_t> entries_in(const Container& container, std::string_view directory,
                                    std::vector<std::string>* implied) {
  const std::string prefix = directory.empty() ? std::string() : std::string(directory) + "/";
  std::vector<std::size_t> found;
  std::vector<std::string> directories;
  const auto& entries = container.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view name = entries[i].name;
    if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
    const std::string_view rest = name.substr(prefix.size());
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) {
      found.push_back(i);
    } else if (implied) {
      const std::string part(rest.substr(0, slash));
      if (std::find(directories.begin(), directories.end(), part) == directories.end())
        directories.push_back(part);
    }
  }
  if (implied) {
    // Those that are entries of their own are no implied ones.
    std::erase_if(directories, [&](const std::string& part) {
      return std::any_of(found.begin(), found.end(),
                         [&](std::size_t i) { return entries[i].name == prefix + part; });
    });
    *implied = std::move(directories);
  }
  return found;
}

}  // namespace zelv::containers

#include "containers/archive.hpp"
#include "containers/archive_functions.hpp"
#include "containers/container.hpp"
#include "containers/fat_image.hpp"

namespace zelv::containers {
namespace {

// A BSAVE header whose end lies at or after its start, or a packed picture's.
bool plain_dump(std::span<const std::uint8_t> b) {
  if (b.size() < kBsaveHeaderSize) return false;
  if (run_length_mark(b)) return true;
  const unsigned start = b[1] | b[2] << 8, end = b[3] | b[4] << 8;
  return b[0] == 0xFE && start <= end;
}

}  // namespace

ContainerKind detect_container(std::span<const std::uint8_t> first_bytes, std::uint64_t size) {
  if (plain_dump(first_bytes)) return ContainerKind::none;
  if (fat_geometry(first_bytes, size)) return ContainerKind::disk_image;
  if (archive_recognised(first_bytes)) return ContainerKind::archive;
  // Also one seen whole: it may hold a disk image.
  if (begins_packed_stream(first_bytes)) return ContainerKind::packed_stream;
  return ContainerKind::none;
}

}  // namespace zelv::containers

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "containers/container.hpp"

namespace zelv::containers {

// Whether libarchive knows the format (LHA/LZH, ZIP, 7z, tar, alone or gzip/bzip2/xz packed).
bool archive_recognised(std::span<const std::uint8_t> first_bytes);

// The archive is walked once to list it, and again from its start only when an entry before the
// last one read is asked for: read entries in the listing's order.
Opened open_archive_memory(std::vector<std::uint8_t> bytes);
Opened open_archive_fd(int fd);  // takes the descriptor

}  // namespace zelv::containers

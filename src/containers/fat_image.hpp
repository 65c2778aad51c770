#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "containers/container.hpp"

namespace zelv::containers {

// Where the parts of a FAT12/FAT16 disk lie, from its parameter block or, for an MSX-DOS 1 disk
// without one, from the geometry its size and media byte stand for.
struct FatGeometry {
  std::uint32_t bytes_per_sector = 0;
  std::uint32_t sectors_per_cluster = 0;
  std::uint32_t reserved_sectors = 0;
  std::uint32_t fat_count = 0;
  std::uint32_t root_entries = 0;
  std::uint32_t total_sectors = 0;
  std::uint32_t sectors_per_fat = 0;
};

std::optional<FatGeometry> fat_geometry(std::span<const std::uint8_t> first_bytes,
                                        std::uint64_t size);

std::unique_ptr<Container> open_fat_image(std::vector<std::uint8_t> image,
                                          const FatGeometry& geometry);

}  // namespace zelv::containers

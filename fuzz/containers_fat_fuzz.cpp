// libFuzzer target: a disk image in memory, read by our FAT12/FAT16 reader. Inputs without a
// sane parameter block are read with the geometry of an MSX-DOS 1 720 KB disk, so that every
// input reaches the walks.
#include <cstdint>
#include <vector>

#include "containers/fat_image.hpp"
#include "containers_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelv::containers;
  std::vector<std::uint8_t> image(data, data + size);
  auto geometry = fat_geometry(image, image.size());
  if (!geometry) geometry = FatGeometry{512, 2, 1, 2, 112, 1440, 3};
  const auto container = open_fat_image(std::move(image), *geometry);
  zelv::fuzz::exercise(*container, zelv::fuzz::limit_from(data, size));
  return 0;
}

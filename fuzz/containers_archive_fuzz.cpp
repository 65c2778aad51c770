// libFuzzer target: an archive in memory, listed and read through libarchive within our bounds.
#include <cstdint>
#include <vector>

#include "containers/archive.hpp"
#include "containers_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelv::containers;
  zelv::containers::detect_container({data, size}, size);
  const Opened opened = open_archive_memory(std::vector<std::uint8_t>(data, data + size));
  if (opened.container) zelv::fuzz::exercise(*opened.container, zelv::fuzz::limit_from(data, size));
  return 0;
}

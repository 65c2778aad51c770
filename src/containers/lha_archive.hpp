#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "containers/container.hpp"

// LZH/LHA and PMarc archives through liblhasa, which decodes every LHarc/LHA method (-lh0- to
// -lh7-, -lz5-, -lzs-) and PMarc's (-pm0- to -pm2-). Part of the archive module.
namespace zelv::containers {

// Whether liblhasa finds a header in the first bytes (after a self-extractor, if one is there).
bool lha_recognised(std::span<const std::uint8_t> first_bytes);

// Each entry's header is found again by its place in the archive: entries are read in any
// order, each unpacked alone.
Opened open_lha_memory(std::vector<std::uint8_t> bytes);
Opened open_lha_fd(int fd);  // takes the descriptor

}  // namespace zelv::containers

#pragma once

#include <cstdlib>

#include "containers/container.hpp"

namespace zelv::fuzz {

// Lists the container, reads every entry within a bound chosen by the input, and walks every
// directory: nothing read may pass its bound or differ from a size the container vouched for.
inline void exercise(containers::Container& container, std::size_t limit) {
  using containers::ContainerError;
  const auto& entries = container.entries();
  if (entries.size() > containers::kMaxEntries) std::abort();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const containers::EntryData data = container.read(i, limit);
    if (data.bytes.size() > limit) std::abort();
    if (data.error == ContainerError::none && entries[i].size_known &&
        data.bytes.size() != entries[i].size)
      std::abort();
    if (entries[i].directory) containers::entries_in(container, entries[i].name);
  }
  std::vector<std::string> implied;
  containers::entries_in(container, "", &implied);
}

inline std::size_t limit_from(const std::uint8_t* data, std::size_t size) {
  return size > 0 && (data[size - 1] & 1) ? containers::kPictureEntryLimit : 4096;
}

}  // namespace zelv::fuzz

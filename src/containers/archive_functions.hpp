#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "containers/container.hpp"

// The archive reader as the program reaches it in its module, zelv-archive.so: libarchive and the
// libraries it needs (libxml2, ICU, libstdc++ among them) cost milliseconds to load, which a
// run over pictures that are no archives should not pay.
namespace zelv::containers {

inline constexpr int kArchiveModuleVersion = 2;
inline constexpr const char* kArchiveModuleEntry = "zelv_archive_functions";

struct ArchiveFunctions {
  int version;
  const char* program_version;
  bool (*recognised)(std::span<const std::uint8_t> first_bytes);
  Opened (*open_memory)(std::vector<std::uint8_t> bytes);
  Opened (*open_fd)(int fd);
};

// Whether the first bytes may begin an archive of a format the reader takes: a magic number or a
// tar header. Only then is the module loaded and asked.
bool may_be_archive(std::span<const std::uint8_t> first_bytes);
// gzip, bzip2, xz or lzma: what they hold may only show once much more is unpacked.
bool begins_packed_stream(std::span<const std::uint8_t> first_bytes);

}  // namespace zelv::containers

#pragma once

#include <archive.h>

#include <cstdint>
#include <memory>

#include "containers/container.hpp"

// libarchive's readers as the archive reader opens them. Part of the archive module.
namespace zelv::containers {

struct FreeArchive {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Handle = std::unique_ptr<archive, FreeArchive>;

// Every archive format, or the packed stream's bytes as one entry, which may be a disk image.
enum class Formats : std::uint8_t { archives, raw };

Handle new_handle(Formats formats = Formats::archives);

// A packed stream of no archive, opened by a Formats::raw handle, unpacked whole: a disk image,
// or nothing.
Opened packed_disk_image(archive* a);

}  // namespace zelv::containers

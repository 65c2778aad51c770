#pragma once

#include <cstddef>
#include <string>

#include "files/directory_listing.hpp"
#include "files/file_io.hpp"
#include "format/dump.hpp"

namespace zelv::entry {

enum class LoadStatus { loaded, open_failed, read_failed };

struct LoadResult {
  LoadStatus status = LoadStatus::open_failed;
  std::size_t bytes = 0;  // bytes of the file now at the start of the buffer
  // The open or read that failed; with `loaded`, a read after `bytes`: the picture is still loaded.
  files::IoError read_error;
};

// Reads the first bytes of a file into the buffer with one request; the rest of the buffer is
// cleared, so a short file never shows another file's bytes. Never blocks on a FIFO. A packed
// file of a bitmap `kind` is unpacked: the buffer holds its ordinary dump. A path through a disk
// image or archive is read whole from `trees`.
LoadResult load_dump(const std::string& path, ImageBuffer& buffer,
                     ScreenKind kind = ScreenKind::none, files::InnerTrees* trees = nullptr);

}  // namespace zelv::entry

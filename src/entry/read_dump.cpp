#include "entry/read_dump.hpp"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "files/file_io.hpp"
#include "format/run_length.hpp"

namespace zelv::entry {

LoadResult load_dump(const std::string& path, ImageBuffer& buffer, ScreenKind kind,
                     files::InnerTrees* trees) {
  auto [file, error] = files::File::open_regular(path);
  if (error.errno_value == ENOTDIR && trees) {
    // What the entry held is the file: what went wrong in it has been said, and a picture cut
    // short is shown as far as it goes.
    if (const auto entry = trees->read_whole(path)) {
      if (!entry->found)
        return {LoadStatus::open_failed, 0, {files::IoStatus::open_failed, ENOENT}};
      // One byte past the longest packed file tells a file too long.
      const std::size_t bytes = std::min(entry->bytes.size(), kRunLengthFileLimit + 1);
      return {
          LoadStatus::loaded, place_dump(std::span(entry->bytes).first(bytes), kind, buffer), {}};
    }
  }
  if (error.status == files::IoStatus::open_failed) return {LoadStatus::open_failed, 0, error};
  if (error) return {LoadStatus::read_failed, 0, error};
  auto [filled, read_error] = file.read_up_to(buffer);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.end(), 0);
  if (!takes_run_length(kind) || !run_length_mark(std::span(buffer.data(), filled))) {
    complete_dump(kind, buffer, filled);
    return {LoadStatus::loaded, filled, read_error};
  }
  // A packed file may be longer than the buffer: its end address is tested against the whole of
  // it, one byte past the longest it may be telling a file too long.
  std::vector<std::uint8_t> packed(buffer.begin(),
                                   buffer.begin() + static_cast<std::ptrdiff_t>(filled));
  if (filled == buffer.size() && !read_error) {
    packed.resize(kRunLengthFileLimit + 1);
    const files::ReadCount more = file.read_up_to(std::span(packed).subspan(filled));
    read_error = more.error;
    packed.resize(filled + more.count);
  }
  if (read_error) return {LoadStatus::loaded, filled, read_error};
  return {LoadStatus::loaded, place_dump(packed, kind, buffer), {}};
}

}  // namespace zelv::entry

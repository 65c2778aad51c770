#include "driver/dump_file.hpp"

#include <algorithm>
#include <vector>

#include "files/file_io.hpp"
#include "format/run_length.hpp"

namespace zelv::driver {

LoadResult load_dump(const std::string& path, ImageBuffer& buffer, ScreenKind kind) {
  files::IoError error;
  files::File file = files::File::open_regular(path, error);
  if (error.status == files::IoStatus::open_failed) return {LoadStatus::open_failed, 0, error};
  if (error) return {LoadStatus::read_failed, 0, error};
  std::size_t filled = 0;
  files::IoError read_error = file.read_up_to(buffer, filled);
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
    std::size_t more = 0;
    read_error = file.read_up_to(std::span(packed).subspan(filled), more);
    packed.resize(filled + more);
  }
  if (read_error) return {LoadStatus::loaded, filled, read_error};
  return {LoadStatus::loaded, place_dump(packed, kind, buffer), {}};
}

}  // namespace zelv::driver

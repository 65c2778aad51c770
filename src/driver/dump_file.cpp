#include "driver/dump_file.hpp"

#include <algorithm>

#include "files/file_io.hpp"

namespace zelv::driver {

LoadResult load_dump(const std::string& path, ImageBuffer& buffer) {
  files::IoError error;
  files::File file = files::File::open_regular(path, error);
  if (error.status == files::IoStatus::open_failed) return {LoadStatus::open_failed, 0, {}};
  if (error) return {LoadStatus::read_failed, 0, {}};
  std::size_t filled = 0;
  const files::IoError read_error = file.read_up_to(buffer, filled);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.end(), 0);
  return {LoadStatus::loaded, filled, read_error};
}

}  // namespace zelv::driver

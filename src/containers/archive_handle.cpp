#include "containers/archive_handle.hpp"

#include <archive_entry.h>

#include <vector>

#include "containers/fat_image.hpp"

namespace zelv::containers {

Handle new_handle(Formats formats) {
  Handle a(archive_read_new());
  archive_read_support_filter_gzip(a.get());
  archive_read_support_filter_bzip2(a.get());
  archive_read_support_filter_xz(a.get());
  archive_read_support_filter_lzma(a.get());
  if (formats == Formats::raw) {
    archive_read_support_format_raw(a.get());
    return a;
  }
  archive_read_support_format_lha(a.get());
  archive_read_support_format_zip(a.get());
  archive_read_support_format_7zip(a.get());
  archive_read_support_format_tar(a.get());
  // LHA names take a path through wide characters that refuses Shift-JIS: read as Latin-1,
  // each byte comes back as one wide character.
  archive_read_set_format_option(a.get(), "lha", "hdrcharset", "ISO-8859-1");
  return a;
}

Opened packed_disk_image(archive* a) {
  archive_entry* header = nullptr;
  if (archive_filter_count(a) <= 1 || archive_read_next_header(a, &header) != ARCHIVE_OK)
    return {nullptr, ContainerError::not_a_container};
  std::vector<std::uint8_t> image(kDiskImageLimit + 1);
  std::size_t got = 0;
  while (got < image.size()) {
    const la_ssize_t n = archive_read_data(a, image.data() + got, image.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  image.resize(got);
  const auto geometry = fat_geometry(image, image.size());
  if (!geometry) return {nullptr, ContainerError::not_a_container};
  if (image.size() > kDiskImageLimit) return {nullptr, ContainerError::image_too_large};
  return {open_fat_image(std::move(image), *geometry), ContainerError::none};
}

}  // namespace zelv::containers

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "files/file_io.hpp"
#include "palette/palette.hpp"
#include "palette/palette_lookup.hpp"

namespace zelv::palette {
namespace {

// A palette file is an ordinary file: on the MSX and on MS-DOS a directory cannot be opened for
// reading, and a FIFO or device here would block or never end. One inside a disk image or
// archive is read through `listings`.
std::optional<PaletteFileRead> read_one(const std::string& path, std::span<std::uint8_t> dest,
                                        files::Listings& listings) {
  const files::ReadCount got =
      listings.read_file(path, dest.first(std::min(dest.size(), kPaletteFileReadLimit)));
  if (got.error.status == files::IoStatus::open_failed ||
      got.error.status == files::IoStatus::not_regular) {
    return std::nullopt;
  }
  // What was read before a failure still counts, as with a short file.
  return PaletteFileRead{got.count, path, got.error};
}

}  // namespace

PaletteFileRead read_palette_file(const std::string& name, std::span<std::uint8_t> dest,
                                  files::Listings& listings) {
  if (auto read = read_one(name, dest, listings)) return *read;
  for (const std::string& variant : case_variants(name, listings)) {
    if (auto read = read_one(variant, dest, listings)) return *read;
  }
  return {};
}

RgbFileResult write_rgb_file(const std::string& name, const screen::DisplayPalette& colours) {
  std::array<std::uint8_t, kRgbFileSize> levels;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    levels[3 * i] = colours[i].red;
    levels[3 * i + 1] = colours[i].green;
    levels[3 * i + 2] = colours[i].blue;
  }
  // No O_TRUNC: bytes after the first 48 of an existing file stay. O_NOFOLLOW: a link planted
  // under the name must not lead the colours into another file. O_NONBLOCK: a FIFO without a
  // reader refuses at once instead of blocking the run.
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK;
  files::Opened opened = files::File::open_for_writing(name, kFlags);
  bool created = false;
  if (opened.error.status == files::IoStatus::open_failed && opened.error.errno_value == ENOENT) {
    opened = files::File::open_for_writing(name, kFlags | O_CREAT | O_EXCL);
    created = !opened.error;
  }
  if (opened.error) return RgbFileResult::open_failed;
  if (opened.file.write_all(levels) || opened.file.close()) {
    // A file of ours that does not hold the colours would pass for one that does.
    if (created) ::unlink(name.c_str());
    return RgbFileResult::write_failed;
  }
  return RgbFileResult::written;
}

}  // namespace zelv::palette

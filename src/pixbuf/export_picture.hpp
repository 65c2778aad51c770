#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/dump.hpp"
#include "format/run_length.hpp"

// The picture --export writes, for a dump held in memory rather than read by the viewer.
namespace zelv::pixbuf {

// No dump the program reads is longer: a packed one at most fills its 16-bit end address.
inline constexpr std::size_t kReadLimit = kRunLengthFileLimit + 1;

struct RgbPicture {
  int width = 0;  // 0: the export would write no picture
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows of red, green, blue bytes
};

using Bytes = std::span<const std::uint8_t>;

// `palette_file`: the first bytes of the dump's palette file, for the kinds that take one.
// `page1`: the file beside it that would be page 1 of an interlaced pair; not a page, or beside a
// COPY picture, it is left out.
RgbPicture export_picture(ScreenKind kind, Bytes file, std::optional<Bytes> palette_file,
                          std::optional<Bytes> page1 = std::nullopt);

// The dump's palette file beside `path` (NAME.PLk, k the kind's letter of the extension), read
// as the viewer reads it; nullopt for a kind without one or when none is there.
std::optional<std::vector<std::uint8_t>> companion_palette(ScreenKind kind,
                                                           const std::string& path);

// The file beside `path` named as its page 1, without regard to case, the exact name first;
// nullopt when there is none or it cannot be read.
std::optional<std::vector<std::uint8_t>> companion_page1(ScreenKind kind, const std::string& path);

}  // namespace zelv::pixbuf

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/dump.hpp"

// The picture --export writes, for a dump held in memory rather than read by the viewer.
namespace zelv::pixbuf {

struct RgbPicture {
  int width = 0;  // 0: the export would write no picture
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows of red, green, blue bytes
};

// `palette_file`: the first bytes of the dump's palette file, for the kinds that take one.
RgbPicture export_picture(ScreenKind kind, std::span<const std::uint8_t> file,
                          std::optional<std::span<const std::uint8_t>> palette_file);

// The dump's palette file beside `path` (NAME.PLk, k the third letter of the extension), read as
// the viewer reads it; nullopt for a kind without one or when none is there.
std::optional<std::vector<std::uint8_t>> companion_palette(ScreenKind kind,
                                                           const std::string& path);

}  // namespace zelv::pixbuf

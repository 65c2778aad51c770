#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/kinds.hpp"
#include "format/run_length.hpp"

// The picture --export writes, for a file GdkPixbuf holds in memory.
namespace zelv::pixbuf {

// No dump the program reads is longer: a packed one at most fills its 16-bit end address.
inline constexpr std::size_t kReadLimit = kRunLengthFileLimit + 1;

struct RgbPicture {
  int width = 0;  // 0: the export would write no picture
  int height = 0;
  std::vector<std::uint8_t> rgb;  // rows of red, green, blue bytes
};

// `path`: the file's name, whose kind it is (else `unnamed_kind`) and beside which its palette
// file and page 1 lie; empty for a stream, which has nothing beside it.
RgbPicture export_picture(const std::vector<std::uint8_t>& file, const std::string& path,
                          ScreenKind unnamed_kind);

}  // namespace zelv::pixbuf

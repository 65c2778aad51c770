#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "format/dump.hpp"

// SCREEN 8 and 12 pictures saved packed: a 0xFD header whose end address is the packed length,
// then runs. Unpacked, they are the ordinary dump of the whole picture.
namespace zelv {

inline constexpr std::size_t kPackedPictureBytes = 256 * 212;
inline constexpr std::uint8_t kRunLengthMark = 0xFD;
// The end address is 16 bits: no packed file is longer.
inline constexpr std::size_t kRunLengthFileLimit = kBsaveHeaderSize + 0xFFFF;

inline constexpr bool takes_run_length(ScreenKind kind) { return facts_of(kind).run_length; }

// The header alone, before the file's length is known.
inline constexpr bool run_length_mark(std::span<const std::uint8_t> file) {
  return file.size() >= kBsaveHeaderSize && file[0] == kRunLengthMark && file[1] == 0 &&
         file[2] == 0 && file[5] == 0 && file[6] == 0;
}

inline constexpr bool run_length_file(std::span<const std::uint8_t> file) {
  return run_length_mark(file) && end_address(file.data()) == file.size() - kBsaveHeaderSize;
}

// Byte 0: a count (0 for 256) and a value; 1 to 15: that count, then a value; any other byte
// itself. Stops when the picture is full or the data ends, a run cut off included; returns the
// bytes written, the rest of `out` untouched.
inline std::size_t unpack_runs(std::span<const std::uint8_t> data,
                               std::span<std::uint8_t, kPackedPictureBytes> out) {
  std::size_t i = 0, o = 0;
  const std::size_t n = data.size();
  while (i < n && o < out.size()) {
    const std::uint8_t b = data[i];
    if (b >= 16) {
      out[o++] = b;
      ++i;
      continue;
    }
    std::size_t count = b;
    if (b == 0) {
      if (i + 2 >= n) break;
      count = data[i + 1] == 0 ? 256 : data[i + 1];
      ++i;
    } else if (i + 1 >= n) {
      break;
    }
    const std::size_t run = std::min(count, out.size() - o);
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(o), run, data[i + 1]);
    o += run;
    i += 2;
  }
  return o;
}

// The ordinary dump a packed file stands for, into `buffer` (its old bytes all replaced).
inline void unpack_run_length_file(std::span<const std::uint8_t> file, ImageBuffer& buffer) {
  std::fill(buffer.begin(), buffer.end(), 0);
  buffer[0] = 0xFE;
  set_end_address(buffer.data(), kPackedPictureBytes - 1);
  unpack_runs(file.subspan(kBsaveHeaderSize),
              std::span<std::uint8_t, kPackedPictureBytes>(buffer.data() + kBsaveHeaderSize,
                                                           kPackedPictureBytes));
}

// A file held whole in memory, as a dump of `kind` goes into the buffer: a packed file of a kind
// that may be packed unpacked, any other its first bytes, the rest of the buffer cleared so that
// no earlier file shows. Returns the bytes of the dump now at the start of the buffer.
inline std::size_t place_dump(std::span<const std::uint8_t> file, ScreenKind kind,
                              ImageBuffer& buffer) {
  if (takes_run_length(kind) && run_length_file(file)) {
    unpack_run_length_file(file, buffer);
    return kBsaveHeaderSize + kPackedPictureBytes;
  }
  const std::size_t bytes = std::min(file.size(), buffer.size());
  std::copy_n(file.begin(), bytes, buffer.begin());
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(bytes), buffer.end(), 0);
  return bytes;
}

}  // namespace zelv

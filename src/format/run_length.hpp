#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "format/dump.hpp"

// Bitmap pictures saved packed: a 0xFD header whose end address is the packed length (or one
// less, as one editor writes it inclusive), then runs. Unpacked into video memory from address 0,
// they are the ordinary dump of what they reached.
namespace zelv {

// The whole of SCREEN 8's and 12's picture: a shorter stream still stands for all of its lines.
inline constexpr std::size_t kPackedPictureBytes = 256 * 212;
// Video memory the buffer holds: a stream may reach the palette table behind the picture.
inline constexpr std::size_t kUnpackedLimit = kImageBufferSize - kBsaveHeaderSize;
inline constexpr std::uint8_t kRunLengthMark = 0xFD;
// The end address is 16 bits: no packed file is longer.
inline constexpr std::size_t kRunLengthFileLimit = kBsaveHeaderSize + 0xFFFF + 1;

inline constexpr bool takes_run_length(ScreenKind kind) { return facts_of(kind).run_length; }

// The header alone, before the file's length is known.
inline constexpr bool run_length_mark(std::span<const std::uint8_t> file) {
  return file.size() >= kBsaveHeaderSize && file[0] == kRunLengthMark && file[1] == 0 &&
         file[2] == 0 && file[5] == 0 && file[6] == 0;
}

inline constexpr bool run_length_file(std::span<const std::uint8_t> file) {
  if (!run_length_mark(file)) return false;
  const std::size_t end = end_address(file.data());
  return end + kBsaveHeaderSize == file.size() || end + kBsaveHeaderSize + 1 == file.size();
}

// Byte 0: a count (0 for 256) and a value; 1 to 15: that count, then a value; any other byte
// itself. Stops when `out` is full or the data ends; a run cut off by the data's end writes
// nothing, one cut off by `out` is shortened. Returns the bytes written, the rest of `out`
// untouched.
inline std::size_t unpack_runs(std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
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

// The ordinary dump a packed file stands for, into `buffer` (its old bytes all replaced). Its end
// address covers what was unpacked, and at least the whole 212-line picture of a bitmap kind.
// Returns the bytes of the dump: the header and what the stream supplied.
inline std::size_t unpack_run_length_file(std::span<const std::uint8_t> file, ImageBuffer& buffer,
                                          ScreenKind kind = ScreenKind::screen8) {
  std::fill(buffer.begin(), buffer.end(), 0);
  buffer[0] = 0xFE;
  const std::size_t written =
      unpack_runs(file.subspan(kBsaveHeaderSize),
                  std::span<std::uint8_t>(buffer.data() + kBsaveHeaderSize, kUnpackedLimit));
  const auto picture = static_cast<std::size_t>(facts_of(kind).bytes_per_line) * 212;
  set_end_address(buffer.data(), std::max({written, picture, std::size_t{1}}) - 1);
  return kBsaveHeaderSize + written;
}

// SCREEN 3 saved without its name table shows the power-on names: row r of blocks, column c
// takes name (r / 4) * 32 + c.
inline constexpr std::size_t kScreen3Names = kBsaveHeaderSize + 0x0800;
inline constexpr std::size_t kScreen3NamesEnd = kBsaveHeaderSize + 0x0B00;
inline void complete_dump(ScreenKind kind, ImageBuffer& buffer, std::size_t bytes) {
  if (kind != ScreenKind::screen3 || bytes >= kScreen3NamesEnd) return;
  for (std::size_t i = 0; i < kScreen3NamesEnd - kScreen3Names; ++i) {
    buffer[kScreen3Names + i] = static_cast<std::uint8_t>(i / 128 * 32 + i % 32);
  }
}

// A file held whole in memory, as a dump of `kind` goes into the buffer: a packed file of a kind
// that may be packed unpacked, any other its first bytes, the rest of the buffer cleared so that
// no earlier file shows. Returns the bytes of the dump now at the start of the buffer.
inline std::size_t place_dump(std::span<const std::uint8_t> file, ScreenKind kind,
                              ImageBuffer& buffer) {
  if (takes_run_length(kind) && run_length_file(file)) {
    return unpack_run_length_file(file, buffer, kind);
  }
  const std::size_t bytes = std::min(file.size(), buffer.size());
  std::copy_n(file.begin(), bytes, buffer.begin());
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(bytes), buffer.end(), 0);
  complete_dump(kind, buffer, bytes);
  return bytes;
}

}  // namespace zelv

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One fuzz input: five control bytes, the name's stem, the palette file, then the dump.
//   byte 0: bits 0-2 and 7 the extension (bit 7 its high bit), bit 3 Shift-JIS console, bit 4
//           snapshots, bit 5 an existing 100-byte .rgb file, bit 6 a directory where the .rgb
//           file would go
//   byte 1: one switch per bit, in the order of kSwitchLetters
//   byte 2: bits 0-6 the key poll that reads a space (0: no key), bit 7 the wait switch
//   byte 3: 0 no palette file, else a palette file of byte 3 - 1 bytes; beside a name whose page 1
//           may lie beside it (SC5, SC7, SC8, SCC, sc5, SC6, SCA, SR8, s70) the same bytes are
//           that page too, or by its first byte another thing of that name (kCompanionForms)
//   byte 4: bits 0-4 the length of the stem, bit 5 --sprites, bit 6 --palette=msx1, bit 7
//           --sprites=8x2 after it
namespace zelv::fuzz {

inline constexpr std::size_t kControlBytes = 5;
inline constexpr std::array<std::string_view, 16> kExtensions = {
    "SC5", "SC7", "SC8", "SCC", "sc5", "ss",  "PL7", "",
    "SC2", "SC3", "SC6", "SCA", "scb", "SR8", "s70", "GL5"};
inline constexpr std::string_view kSwitchLetters = "xypdmnfr";
inline constexpr std::size_t kMaxStem = 31;
inline constexpr std::array<std::string_view, 3> kLongOptionWords = {"--sprites", "--palette=msx1",
                                                                     "--sprites=8x2"};

// Page 1 by the palette bytes' first byte: these, else a file of the bytes; no bytes: a link to
// the entry itself.
enum CompanionForm : std::uint8_t {
  companion_directory = 0xF0,
  companion_fifo = 0xF1,
  companion_device_link = 0xF2,
  companion_dangling_link = 0xF3,
};

struct FuzzCase {
  std::uint8_t extension = 0;
  bool shift_jis = false;
  bool snapshots = false;
  bool existing_rgb = false;
  bool rgb_directory = false;
  std::uint8_t switches = 0;
  std::uint8_t long_options = 0;  // byte 4's bits 5 to 7, in the order of kLongOptionWords
  std::uint8_t space_at_poll = 0;
  bool wait_key = false;
  bool palette_file = false;
  std::vector<std::uint8_t> palette;
  std::string stem;
  std::span<const std::uint8_t> dump;
};

inline FuzzCase decode(std::span<const std::uint8_t> in) {
  FuzzCase c;
  std::array<std::uint8_t, kControlBytes> control{};
  for (std::size_t i = 0; i < kControlBytes && i < in.size(); ++i) control[i] = in[i];
  in = in.subspan(std::min(in.size(), kControlBytes));
  c.extension = static_cast<std::uint8_t>((control[0] & 7) | (control[0] >> 4 & 8));
  c.shift_jis = control[0] & 0x08;
  c.snapshots = control[0] & 0x10;
  c.existing_rgb = control[0] & 0x20;
  c.rgb_directory = control[0] & 0x40;
  c.switches = control[1];
  c.space_at_poll = control[2] & 0x7F;
  c.wait_key = control[2] & 0x80;
  auto take = [&in](std::size_t n) {
    const auto part = in.first(std::min(n, in.size()));
    in = in.subspan(part.size());
    return part;
  };
  c.long_options = static_cast<std::uint8_t>(control[4] >> 5);
  for (std::uint8_t b : take(control[4] & kMaxStem)) {
    // A file name holds neither of these two bytes.
    c.stem.push_back(b == '/' || b == 0 ? '_' : static_cast<char>(b));
  }
  c.palette_file = control[3] != 0;
  if (c.palette_file) {
    const auto bytes = take(control[3] - 1u);
    c.palette.assign(bytes.begin(), bytes.end());
  }
  c.dump = in;
  return c;
}

inline std::vector<std::uint8_t> encode(const FuzzCase& c) {
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>((c.extension & 7) | c.shift_jis << 3 | c.snapshots << 4 |
                                          c.existing_rgb << 5 | c.rgb_directory << 6 |
                                          (c.extension & 8) << 4));
  out.push_back(c.switches);
  out.push_back(static_cast<std::uint8_t>(c.space_at_poll | c.wait_key << 7));
  out.push_back(c.palette_file ? static_cast<std::uint8_t>(c.palette.size() + 1) : 0);
  out.push_back(static_cast<std::uint8_t>(c.stem.size() | c.long_options << 5));
  out.insert(out.end(), c.stem.begin(), c.stem.end());
  out.insert(out.end(), c.palette.begin(), c.palette.end());
  out.insert(out.end(), c.dump.begin(), c.dump.end());
  return out;
}

}  // namespace zelv::fuzz

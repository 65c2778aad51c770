#pragma once

// LZH/LHA and PMarc archives of stored entries built byte by byte, for the methods and header
// levels no tool on this system writes.
#include <cstdint>
#include <string>
#include <vector>

namespace zelv::containers::testing::lha {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
inline std::uint16_t crc16(const Bytes& bytes) {
  std::uint16_t crc = 0;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// One stored entry (-lh0-, -pm0-, or a method named to be refused) with a header of level 0, 1
// or 2, as the DOS archivers lay them out: level 0 and 1 keep the path in the base header with
// '\' between parts, level 2 in extended headers (0xFF between a directory's parts).
struct Stored {
  std::string method;
  int level;
  std::string directory;  // "" or "DIR" or "A\\B" as DOS wrote it
  std::string name;
  Bytes data;
  bool bad_crc = false;
};

// A directory header's path: 0xFF between parts, never for a Shift-JIS second byte.
inline Bytes ff_separated(const std::string& dos_path) {
  Bytes out;
  for (std::size_t i = 0; i < dos_path.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(dos_path[i]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    out.push_back(c == '\\' ? 0xFF : c);
    if (lead && i + 1 < dos_path.size()) out.push_back(static_cast<std::uint8_t>(dos_path[++i]));
  }
  return out;
}

inline Bytes header_and_data(const Stored& e) {
  Bytes h;
  const std::uint16_t crc = static_cast<std::uint16_t>(crc16(e.data) ^ (e.bad_crc ? 1 : 0));
  auto base = [&](std::size_t size) {
    h.assign(size, 0);
    std::copy(e.method.begin(), e.method.end(), h.begin() + 2);
    put32(h, 11, static_cast<std::uint32_t>(e.data.size()));
    put32(h, 15, 0x5A210000);
    h[19] = 0x20;
    h[20] = static_cast<std::uint8_t>(e.level);
  };
  if (e.level < 2) {
    const std::string path = e.directory.empty() ? e.name : e.directory + "\\" + e.name;
    const std::size_t n = e.level == 0 ? path.size() : e.name.size();
    base(22 + n + (e.level == 0 ? 2 : 5));
    h[21] = static_cast<std::uint8_t>(n);
    std::copy_n((e.level == 0 ? path : e.name).begin(), n, h.begin() + 22);
    put16(h, 22 + n, crc);
    std::size_t extended = 0;
    if (e.level == 1) {
      h[24 + n] = 'M';
      if (!e.directory.empty()) {  // a directory header: type 2, then the next size
        const Bytes dir = ff_separated(e.directory);
        put16(h, 25 + n, static_cast<std::uint32_t>(dir.size() + 3));
        h.push_back(0x02);
        h.insert(h.end(), dir.begin(), dir.end());
        h.push_back(0);
        h.push_back(0);
        extended = dir.size() + 3;
      }
    }
    h[0] = static_cast<std::uint8_t>(20 + n + (e.level == 0 ? 2 : 5));
    put32(h, 7, static_cast<std::uint32_t>(e.data.size() + extended));
    unsigned sum = 0;
    for (std::size_t i = 2; i < 2u + h[0]; ++i) sum += h[i];
    h[1] = static_cast<std::uint8_t>(sum);
  } else {
    base(26);
    put16(h, 21, crc);
    h[23] = 'M';
    auto extension = [&](std::uint8_t type, Bytes data) {
      put16(h, h.size() - 2, static_cast<std::uint32_t>(data.size() + 3));
      h.push_back(type);
      h.insert(h.end(), data.begin(), data.end());
      h.push_back(0);
      h.push_back(0);
    };
    extension(0x01, Bytes(e.name.begin(), e.name.end()));
    if (!e.directory.empty()) {
      Bytes dir = ff_separated(e.directory);
      dir.push_back(0xFF);
      extension(0x02, dir);
    }
    put16(h, 0, static_cast<std::uint32_t>(h.size()));
    put32(h, 7, static_cast<std::uint32_t>(e.data.size()));
  }
  h.insert(h.end(), e.data.begin(), e.data.end());
  return h;
}

inline Bytes archive_of(const std::vector<Stored>& entries, const std::string& lead_in = "") {
  Bytes out(lead_in.begin(), lead_in.end());
  for (const Stored& e : entries) {
    const Bytes part = header_and_data(e);
    out.insert(out.end(), part.begin(), part.end());
  }
  out.push_back(0);
  return out;
}

}  // namespace zelv::containers::testing::lha

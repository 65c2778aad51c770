#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "format/dump.hpp"

// The in-memory targets' input: three control bytes, then the file's bytes.
//   byte 0: the kind, a ScreenKind modulo their count
//   byte 1: the settings, bits as settings_of in render_fuzz.cpp reads them
//   byte 2: the key poll that reads a space (0: none)
namespace zelv::fuzz {

inline constexpr std::size_t kMemoryControlBytes = 3;

struct MemoryInput {
  ScreenKind kind = ScreenKind::none;
  std::uint8_t settings = 0;
  std::uint8_t space_at_poll = 0;
  std::span<const std::uint8_t> file;
};

inline MemoryInput decode_memory(std::span<const std::uint8_t> in) {
  if (in.size() < kMemoryControlBytes) return {};
  return {static_cast<ScreenKind>(in[0] % kKindCount), in[1], in[2],
          in.subspan(kMemoryControlBytes)};
}

inline std::vector<std::uint8_t> encode_memory(ScreenKind kind, std::uint8_t settings,
                                               std::uint8_t space_at_poll,
                                               std::span<const std::uint8_t> file) {
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(kind), settings, space_at_poll};
  out.insert(out.end(), file.begin(), file.end());
  return out;
}

// The bytes of the file now at the start of the buffer, laid as the loader lays them.
inline std::size_t lay_dump(std::span<const std::uint8_t> file, ImageBuffer& buffer) {
  const std::size_t filled = std::min(file.size(), buffer.size());
  // memcpy and memset: the sanitizers check them once, not byte by byte.
  if (filled != 0) std::memcpy(buffer.data(), file.data(), filled);
  std::memset(buffer.data() + filled, 0, buffer.size() - filled);
  return filled;
}

}  // namespace zelv::fuzz

#include <algorithm>
#include <cstring>
#include <string_view>

#include "containers/archive_functions.hpp"

namespace zelv::containers {
namespace {

using namespace std::string_view_literals;

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at = 0) {
  return bytes.size() >= at + magic.size() &&
         std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

bool contains(std::span<const std::uint8_t> bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// A tar header: "ustar" at 257, or an old header whose checksum holds.
bool tar_header(std::span<const std::uint8_t> b) {
  constexpr std::size_t kBlock = 512, kSum = 148, kSumWidth = 8;
  if (b.size() < kBlock) return false;
  if (starts_with(b, "ustar", 257)) return true;
  unsigned sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    sum += i >= kSum && i < kSum + kSumWidth ? ' ' : b[i];
  }
  unsigned stored = 0;
  std::size_t i = kSum;
  while (i < kSum + kSumWidth && b[i] == ' ') ++i;
  if (i == kSum + kSumWidth || b[i] < '0' || b[i] > '7') return false;
  for (; i < kSum + kSumWidth && b[i] >= '0' && b[i] <= '7'; ++i)
    stored = stored * 8 + (b[i] - '0');
  return stored == sum;
}

}  // namespace

bool begins_packed_stream(std::span<const std::uint8_t> b) {
  return starts_with(b, "\x1F\x8B") || starts_with(b, "BZh") ||
         starts_with(b,
                     "\xFD"
                     "7zXZ") ||
         starts_with(b, "\x5D\x00\x00"sv);
}

// Self-extracting LHA and ZIP files carry their headers after a program: the signature anywhere
// in the first bytes counts, as libarchive looks for it there too.
bool may_be_archive(std::span<const std::uint8_t> b) {
  return begins_packed_stream(b) || starts_with(b, "7z\xBC\xAF\x27\x1C") ||
         contains(b, "PK\x03\x04") || starts_with(b, "PK\x05\x06") || contains(b, "-lh") ||
         contains(b, "-lz") || contains(b, "-pm") || tar_header(b);
}

}  // namespace zelv::containers

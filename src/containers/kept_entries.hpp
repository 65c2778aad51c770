#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "containers/container.hpp"

// Entries' data once unpacked, kept so that an archive walked in another order than its own
// unpacks none twice. Part of the archive module.
namespace zelv::containers {

// What an entry is kept to: one byte past the largest read tells that there was more.
inline constexpr std::uint64_t kKeptEntryBytes = kInnerContainerLimit + 1;

// An entry's data as unpacked: all of it, or kKeptEntryBytes where there was more.
struct Kept {
  std::uint64_t at = 0;
  std::uint64_t length = 0;
  bool damaged = false;  // the data broke off after `length` bytes
};

// In an unlinked file of its own rather than in memory (30,000 pictures are some 1.5 GB). A
// file that cannot be made or written keeps nothing more; the archive is then read again.
class KeptData {
 public:
  KeptData() = default;
  ~KeptData();
  KeptData(const KeptData&) = delete;
  KeptData& operator=(const KeptData&) = delete;

  // Where an entry's data may begin, if this many more bytes may still be kept.
  std::optional<std::uint64_t> room(std::uint64_t bytes);
  // A block found at `offset` in the entry's data, as far as kKeptEntryBytes.
  void keep(Kept& kept, std::int64_t offset, const void* block, std::size_t size);
  void taken(std::uint64_t end) { end_ = std::max(end_, end); }
  bool good() const { return !failed_; }
  // As the archive's own read would have read it: false where the file cannot be read back.
  bool read_entry(const Entry& entry, const Kept& kept, std::size_t limit, EntryData& out) const;

 private:
  bool open();
  bool write(std::uint64_t at, const void* data, std::size_t size);
  bool read(std::uint64_t at, std::uint8_t* into, std::size_t size) const;

  int fd_ = -1;
  bool failed_ = false;
  std::uint64_t end_ = 0;
};

}  // namespace zelv::containers

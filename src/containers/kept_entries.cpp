#include "containers/kept_entries.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace zelv::containers {

KeptData::~KeptData() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::uint64_t> KeptData::room(std::uint64_t bytes) {
  if (failed_ || end_ + bytes > kArchiveWalkLimit || !open()) return std::nullopt;
  return end_;
}

void KeptData::keep(Kept& kept, std::int64_t offset, const void* block, std::size_t size) {
  if (offset < 0 || static_cast<std::uint64_t>(offset) >= kKeptEntryBytes) return;
  const auto from = static_cast<std::uint64_t>(offset);
  const std::size_t part =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kKeptEntryBytes - from));
  write(kept.at + from, block, part);
  kept.length = std::max(kept.length, from + part);
}

bool KeptData::read_entry(const Entry& entry, const Kept& kept, std::size_t limit,
                          EntryData& out) const {
  const std::uint64_t want = entry.size_known ? std::min<std::uint64_t>(entry.size, limit) : limit;
  const bool more = kept.length > want;
  out.bytes.resize(static_cast<std::size_t>(more ? want : kept.length));
  if (!read(kept.at, out.bytes.data(), out.bytes.size())) {
    out.bytes.clear();
    return false;
  }
  if (more)
    out.error =
        entry.size_known ? ContainerError::entry_size_wrong : ContainerError::entry_too_large;
  else if (kept.damaged)
    out.error = ContainerError::archive_damaged;
  else if (entry.size_known && kept.length != entry.size)
    out.error = ContainerError::entry_size_wrong;
  return true;
}

bool KeptData::open() {
  if (fd_ >= 0) return true;
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp && *tmp ? tmp : "/tmp";
  fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    std::string name = dir + "/zelv-kept-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(name.c_str());
  }
  failed_ = fd_ < 0;
  return !failed_;
}

bool KeptData::write(std::uint64_t at, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0 && !failed_) {
    const ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    bytes += n;
    at += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return !failed_;
}

bool KeptData::read(std::uint64_t at, std::uint8_t* into, std::size_t size) const {
  while (size > 0) {
    const ssize_t n = ::pread(fd_, into, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into += n;
    at += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace zelv::containers

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "files/file_io.hpp"

namespace zelv::files {
namespace {

constexpr std::string_view kTemporaryPrefix = ".zelv-";

// The temporary names on disk now, where a signal handler can reach them: a slot is taken before
// the name is made, so no moment leaves a name unknown. The writer threads and the loop's own
// thread never hold more than a few at once.
struct TemporarySlot {
  std::atomic<bool> used{false};
  char path[4096] = {};
};
// Constant-initialised: a constructor run at start-up would touch every page of the paths.
constinit TemporarySlot temporary_slots[16];

class TemporaryName {
 public:
  explicit TemporaryName(const std::string& path) {
    if (path.size() >= sizeof slot_->path) return;
    for (TemporarySlot& slot : temporary_slots) {
      bool expected = false;
      if (slot.used.load() || !slot.used.compare_exchange_strong(expected, true)) continue;
      slot_ = &slot;
      break;
    }
    if (slot_ == nullptr) return;
    std::memcpy(slot_->path, path.c_str(), path.size() + 1);
  }
  ~TemporaryName() {
    if (slot_ == nullptr) return;
    slot_->path[0] = '\0';
    slot_->used.store(false);
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  // The name made from the template in place; what the handler sees while it is made is only
  // ever a name of ours or none.
  char* buffer() { return slot_ != nullptr ? slot_->path : fallback_.data(); }
  void set_fallback(const std::string& path) { fallback_ = path; }

 private:
  TemporarySlot* slot_ = nullptr;
  std::string fallback_;
};

std::string directory_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

IoError written(File& file, std::span<const std::uint8_t> bytes, unsigned mode) {
  if (::fchmod(file.fd(), mode) != 0) return {IoStatus::write_failed, errno};
  return file.write_all(bytes);
}

bool exchange(const char* temporary, const std::string& path) {
  return ::renameat2(AT_FDCWD, temporary, AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
}

// After the exchange the temporary name holds what had `path`. rename refuses to put a file over
// a directory, so a directory that came meanwhile goes back (the caller removes the temporary
// name, ours again); anything else loses its name, a regular file staying open so that its blocks
// are freed when the caller closes it.
Replaced exchanged_out(const char* temporary, const std::string& path) {
  struct stat info {};
  if (::lstat(temporary, &info) == 0 && S_ISDIR(info.st_mode)) {
    return {{IoStatus::write_failed, exchange(temporary, path) ? EISDIR : errno}, File()};
  }
  File previous(S_ISREG(info.st_mode) ? ::open(temporary, O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1);
  ::unlink(temporary);
  return {{}, std::move(previous)};
}

// The file under `temporary` takes the name `path`, as rename gives it. A rename over a name
// makes ext4 write the new file out and free the old one's blocks while it holds the directory;
// an exchange does neither. No name there, a directory (never under a temporary name, even for a
// moment, unless one comes meanwhile), or no exchange on the file system: rename.
Replaced take_name(const char* temporary, const std::string& path) {
  struct stat there {};
  const bool replaces_file = ::lstat(path.c_str(), &there) == 0 && !S_ISDIR(there.st_mode);
  if (replaces_file && exchange(temporary, path)) return exchanged_out(temporary, path);
  if (::rename(temporary, path.c_str()) == 0) return {};
  return {{IoStatus::write_failed, errno}, File()};
}

Replaced write_named(const std::string& path, std::span<const std::uint8_t> bytes, unsigned mode) {
  const std::string pattern = directory_part(path) + std::string(kTemporaryPrefix) + "XXXXXX";
  TemporaryName temporary(pattern);
  temporary.set_fallback(pattern);
  File file(::mkostemp(temporary.buffer(), O_CLOEXEC));
  if (!file.is_open()) return {{IoStatus::open_failed, errno}, File()};
  IoError error = written(file, bytes, mode);
  if (const IoError closed = file.close(); !error) error = closed;
  Replaced replaced{error, File()};
  if (!error) replaced = take_name(temporary.buffer(), path);
  if (replaced.error) ::unlink(temporary.buffer());
  return replaced;
}

// 0 or the errno of the last way tried: the descriptor itself needs a capability, the /proc name
// needs /proc.
int link_unnamed(int fd, const std::string& path) {
  if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return errno;
  char by_proc[32];
  // The buffer holds the longest descriptor number.
  (void)std::snprintf(by_proc, sizeof by_proc, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, by_proc, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

std::string numbered_temporary(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  char tail[48];
  (void)std::snprintf(tail, sizeof tail, "%.*s%ld-%u-%u", static_cast<int>(kTemporaryPrefix.size()),
                      kTemporaryPrefix.data(), static_cast<long>(::getpid()), counter++, attempt);
  return directory_part(path) + tail;
}

// A name already there is replaced as rename replaces: the file takes a temporary name first.
Replaced link_over(int fd, const std::string& path) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = numbered_temporary(path, attempt);
    TemporaryName temporary(name);
    temporary.set_fallback(name);
    const int failed = link_unnamed(fd, name);
    if (failed == EEXIST) continue;
    if (failed != 0) return {{IoStatus::write_failed, failed}, File()};
    Replaced replaced = take_name(name.c_str(), path);
    if (replaced.error) ::unlink(name.c_str());
    return replaced;
  }
  return {{IoStatus::write_failed, EEXIST}, File()};
}

// Neither way of linking works in this process (no /proc, no capability): each file would be
// written twice.
std::atomic<bool> unnamed_links_fail{false};

// nullopt when this file system or this system gives no unnamed file that can be linked.
std::optional<Replaced> write_unnamed(const std::string& path, std::span<const std::uint8_t> bytes,
                                      unsigned mode) {
  if (unnamed_links_fail.load()) return std::nullopt;
  const std::string directory = directory_part(path);
  File file(
      ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (!file.is_open()) return std::nullopt;
  if (const IoError error = written(file, bytes, mode)) return Replaced{error, File()};
  const int failed = link_unnamed(file.fd(), path);
  if (failed != 0 && failed != EEXIST) {
    if (failed == ENOENT || failed == EPERM) unnamed_links_fail.store(true);
    return std::nullopt;
  }
  Replaced replaced = failed == EEXIST ? link_over(file.fd(), path) : Replaced{};
  if (replaced.error) return replaced;
  if (const IoError closed = file.close()) {
    // A file of ours whose last bytes may be missing would pass for a whole one.
    ::unlink(path.c_str());
    return Replaced{closed, File()};
  }
  return replaced;
}

// The file under `path` is ours alone and holds these very bytes: it is left as it is but for its
// times, as if written again. Replacing it would free its blocks, which on a file system that
// discards them costs more than writing the file. Opened by its own inode, never through a link,
// and read only when it is a regular file.
bool already_there(const std::string& path, std::span<const std::uint8_t> bytes, unsigned mode) {
  const File handle(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat info;
  if (!handle.is_open() || ::fstat(handle.fd(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_uid != ::geteuid() ||
      (info.st_mode & 07777) != mode || static_cast<std::size_t>(info.st_size) != bytes.size()) {
    return false;
  }
  char by_proc[32];
  // Room for any descriptor number: the result needs no check.
  (void)std::snprintf(by_proc, sizeof by_proc, "/proc/self/fd/%d", handle.fd());
  File file(::open(by_proc, O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (!file.is_open()) return false;
  std::vector<std::uint8_t> there(bytes.size() + 1);
  const ReadCount read = file.read_up_to(there);
  if (read.error || read.count != bytes.size() ||
      std::memcmp(there.data(), bytes.data(), read.count) != 0) {
    return false;
  }
  return ::futimens(file.fd(), nullptr) == 0;
}

}  // namespace

Replaced write_file_replacing(const std::string& path, std::span<const std::uint8_t> bytes,
                              unsigned mode, Staging staging) {
  if (already_there(path, bytes, mode)) return {};
  if (staging == Staging::unnamed_first) {
    if (auto done = write_unnamed(path, bytes, mode)) return std::move(*done);
  }
  return write_named(path, bytes, mode);
}

void remove_temporary_files() {
  for (TemporarySlot& slot : temporary_slots) {
    if (slot.used.load()) ::unlink(slot.path);
  }
}

}  // namespace zelv::files

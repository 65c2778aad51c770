#include "files/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "files/descriptor_budget.hpp"

namespace zelv::files {
namespace {

std::atomic<bool> writes_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The one read loop: from `offset` when there is one, else on from the file's position.
ReadCount read_until_full(int fd, std::span<std::uint8_t> into,
                          std::optional<std::uint64_t> offset) {
  ReadCount read;
  while (read.count < into.size()) {
    std::uint8_t* const at = into.data() + read.count;
    const std::size_t left = into.size() - read.count;
    const ssize_t got = offset ? ::pread(fd, at, left, static_cast<off_t>(*offset + read.count))
                               : ::read(fd, at, left);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      read.error = {IoStatus::read_failed, errno};
      break;
    }
    if (got == 0) break;
    read.count += static_cast<std::size_t>(got);
  }
  return read;
}

}  // namespace

std::string reason_text(const IoError& error) {
  switch (error.status) {
    case IoStatus::ok:
      return "success";
    case IoStatus::not_regular:
      return "not a regular file";
    case IoStatus::not_directory:
      return "not a directory";
    case IoStatus::interrupted:
      return std::strerror(EINTR);
    case IoStatus::open_failed:
    case IoStatus::read_failed:
    case IoStatus::write_failed:
    case IoStatus::close_failed:
      break;
  }
  return error.errno_value != 0 ? std::strerror(error.errno_value) : "short write";
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Opened File::open_regular(const std::string& path) {
  File file(open_for_reading(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file.is_open()) return {File(), {IoStatus::open_failed, errno}};
  struct stat info;
  if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {File(), {IoStatus::not_regular, 0}};
  }
  return {std::move(file), {}};
}

Opened File::open_for_writing(const std::string& path, int flags, int mode) {
  File file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, mode));
  if (!file.is_open()) return {File(), {IoStatus::open_failed, errno}};
  return {std::move(file), {}};
}

ReadCount File::read_up_to(std::span<std::uint8_t> into) {
  return read_until_full(fd_, into, std::nullopt);
}

ReadCount File::read_up_to_at(std::uint64_t offset, std::span<std::uint8_t> into) const {
  return read_until_full(fd_, into, offset);
}

IoError File::write_all(std::span<const std::uint8_t> bytes) {
  return files::write_all(fd_, bytes);
}

IoError File::close() {
  const int fd = release();
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return {IoStatus::close_failed, errno};
  return {};
}

IoError write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR && !writes_interrupted.load()) continue;
    if (put < 0 && errno == EINTR) return {IoStatus::interrupted, EINTR};
    if (put <= 0) return {IoStatus::write_failed, put < 0 ? errno : 0};
    done += static_cast<std::size_t>(put);
    // A signal that comes once some bytes went gives a short write instead of EINTR.
    if (done < bytes.size() && writes_interrupted.load()) return {IoStatus::interrupted, EINTR};
  }
  return {};
}

void interrupt_writes() { writes_interrupted.store(true); }
bool writes_are_interrupted() { return writes_interrupted.load(); }

void open_missing_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY | O_NOCTTY : O_WRONLY | O_NOCTTY);
    // open gives the lowest free descriptor, which is this one; anything else is not ours.
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

unsigned default_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace zelv::files

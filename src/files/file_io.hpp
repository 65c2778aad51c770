#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The program's one way to files: every read and write loop, and what a failure was, lives here.
namespace zelv::files {

enum class IoStatus : std::uint8_t {
  ok,
  open_failed,  // errno_value says why
  not_regular,  // a directory, FIFO, device or socket where a file's bytes were wanted
  read_failed,
  write_failed,
  close_failed,
  not_directory,  // a directory was wanted
  interrupted,    // a break or termination signal ended a blocked write
};

struct IoError {
  IoStatus status = IoStatus::ok;
  int errno_value = 0;
  explicit operator bool() const { return status != IoStatus::ok; }
};

// The reason as the system words it ("No space left on device"), for the host messages.
std::string reason_text(const IoError& error);

struct Opened;
struct ReadCount;

// Owns one open descriptor; closed on every way out.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  ~File();
  File(File&& other) noexcept : fd_(other.release()) {}
  File& operator=(File&& other) noexcept;

  // A regular file for reading. Never blocks: a FIFO or device gives not_regular at once; a
  // terminal never becomes the controlling one.
  static Opened open_regular(const std::string& path);
  // For writing; `flags` are added to O_WRONLY | O_CLOEXEC (O_CREAT, O_TRUNC, O_EXCL...).
  static Opened open_for_writing(const std::string& path, int flags, int mode = 0666);

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Reads until `into` is full or the file ends.
  ReadCount read_up_to(std::span<std::uint8_t> into);
  // The same from `offset` on, the file's position left where it was: the descriptor may be
  // handed on to a reader that starts at the beginning.
  ReadCount read_up_to_at(std::uint64_t offset, std::span<std::uint8_t> into) const;
  IoError write_all(std::span<const std::uint8_t> bytes);
  // Closes now, for callers that must know whether the last bytes reached the file.
  IoError close();
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// The file is open exactly when there is no error.
struct Opened {
  File file;
  IoError error;
};

// The bytes read count even when a later read failed.
struct ReadCount {
  std::size_t count = 0;
  IoError error;
};

// Writes every byte to a descriptor the caller keeps open. Other signals are retried; once
// interrupt_writes() was called, a write a signal breaks off gives `interrupted`.
IoError write_all(int fd, std::span<const std::uint8_t> bytes);

// From the handler of a break or termination signal: one signal must end a write blocked on a
// reader that does not read. Async-signal-safe.
void interrupt_writes();
// interrupt_writes() was called: the run is ending on a signal.
bool writes_are_interrupted();

// How write_file_replacing stages the file: a file without a name where the file system has
// them (nothing is left even after SIGKILL), else under a temporary name.
enum class Staging : std::uint8_t { unnamed_first, named };

// What writing a file over another came to. The file that had the name comes back still open
// (a descriptor of its inode only, its name already gone): its blocks are freed when it is
// closed, which on a file system that discards them takes longer than the write.
struct Replaced {
  IoError error;
  File previous;
};

// Writes the file whole before it takes its name: nothing half written is ever left under
// `path`, and a link planted there is replaced, never written through. `mode` as for a new file
// (the umask is not applied again).
Replaced write_file_replacing(const std::string& path, std::span<const std::uint8_t> bytes,
                              unsigned mode, Staging staging = Staging::unnamed_first);

// Removes the temporary names of the files being written now; for the handlers of the signals
// that end the process. Async-signal-safe.
void remove_temporary_files();

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null, so that no file this process
// opens takes their place and receives its messages.
void open_missing_standard_descriptors();

// The permissions a file created with 0666 gets under this process's umask. Call it before any
// thread starts: reading the umask means setting it.
unsigned default_file_mode();

}  // namespace zelv::files

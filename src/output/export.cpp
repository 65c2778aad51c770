#include "output/export.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <new>
#include <utility>

#include "files/file_io.hpp"
#include "output/fit.hpp"
#include "output/output_directory.hpp"

namespace zelv::output {
namespace {

constexpr std::string_view kSuffix = ".png";

// A reader that went away must fail this write with EPIPE, not end the run by its signal; a
// signal raised by the write is taken back before it is unblocked.
files::IoError write_to_stdout(std::span<const std::uint8_t> bytes) {
  sigset_t pipe_signal, before;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  const files::IoError error = files::write_all(STDOUT_FILENO, bytes);
  if (error.errno_value == EPIPE && !was_pending) {
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return error;
}

}  // namespace

ExportWriter::ExportWriter(std::string target, PngFileWriter* shared, OutputNames& names)
    : target_(std::move(target)), files_(shared), names_(names) {
  // One picture to standard output is written in the loop's own thread, in order.
  if (files_ == nullptr) {
    own_files_ = std::make_unique<PngFileWriter>(to_stdout() ? 0 : PngFileWriter::kWorkersForCores);
    files_ = own_files_.get();
  }
}

ExportTargetCheck ExportWriter::prepare() const {
  if (!to_stdout()) {
    const files::IoError failed = prepare_directory(target_);
    if (failed) return {ExportTargetStatus::directory_failed, failed};
    return {};
  }
  if (isatty(STDOUT_FILENO) == 1) return {ExportTargetStatus::stdout_is_terminal, {}};
  return {};
}

std::string ExportWriter::path_for(std::string_view name) {
  std::string path = names_.claim(target_, "", name, kSuffix);
  // A folder that cannot be made fails the write, which names the file.
  if (const std::string_view folders = folders_of(path, name); !folders.empty()) {
    (void)prepare_directory(std::string(folders));
  }
  return path;
}

std::unique_ptr<PngFile> ExportWriter::blank() { return files_->blank(); }

void ExportWriter::submit(std::string_view name, std::unique_ptr<PngFile> file) {
  ++submitted_;
  fit_picture(file->image, fit_size_);
  if (!to_stdout()) {
    file->path = path_for(name);
    return files_->submit(std::move(file));
  }
  write_stdout(file->image);
}

void ExportWriter::write_stdout(const PngImage& image) {
  files::IoError error{files::IoStatus::write_failed, EBADF};
  if (!stdout_closed_) {
    try {
      PngEncoder encoder;
      error = write_to_stdout(encoder.encode(image));
    } catch (const std::bad_alloc&) {
      error = {files::IoStatus::write_failed, ENOMEM};
    }
  }
  // An interrupted write ends with the run, which the signal ends.
  if (error && error.status != files::IoStatus::interrupted)
    stdout_failures_.push_back({std::string(kStandardOutput), error});
}

// Exports to a directory fail in the file writer (which snapshots may share), to standard
// output here; each writer reports only its own.
std::vector<WriteFailure> ExportWriter::take_failures() {
  return to_stdout() ? std::exchange(stdout_failures_, {}) : files_->take_failures();
}

void ExportWriter::finish() { files_->finish(); }

}  // namespace zelv::output

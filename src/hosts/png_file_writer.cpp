#include "hosts/png_file_writer.hpp"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>
#include <utility>

namespace zelv::hosts {

namespace {

// Encoding keeps pace with the loop on a few cores; more would only cost memory.
constexpr unsigned kMaxWorkers = 4;
// A thread costs more than one picture's files (its snapshot and export): they wait for more
// work, or are written at the end in the caller's thread.
constexpr std::size_t kFilesBeforeThreads = 2;

}  // namespace

unsigned PngFileWriter::default_workers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(cores - 1, kMaxWorkers);
}

PngFileWriter::PngFileWriter(unsigned workers)
    : capacity_(2 * std::max(workers, 1u)),
      max_workers_(workers),
      file_mode_(files::default_file_mode()) {}

PngFileWriter::~PngFileWriter() {
  finish();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& thread : threads_) thread.join();
}

std::unique_ptr<PngFile> PngFileWriter::blank() {
  {
    std::unique_lock lock(mutex_);
    room_ready_.wait(lock, [this] { return max_workers_ == 0 || in_flight_ < capacity_; });
    if (!spare_.empty()) {
      auto file = std::move(spare_.back());
      spare_.pop_back();
      return file;
    }
  }
  return std::make_unique<PngFile>();
}

void PngFileWriter::submit(std::unique_ptr<PngFile> file) {
  if (max_workers_ == 0) return write_inline(std::move(file));
  {
    std::lock_guard lock(mutex_);
    if (threads_.empty() && held_.size() < kFilesBeforeThreads) {
      held_.push_back(std::move(file));
      return;
    }
    if (idle_ == 0 && threads_.size() < max_workers_) start_worker();
    if (max_workers_ > 0) {
      held_.push_back(std::move(file));
      for (auto& held : held_) queue_.push_back(std::move(held));
      in_flight_ += held_.size();
      held_.clear();
    }
  }
  if (file) {
    write_held();
    return write_inline(std::move(file));
  }
  work_ready_.notify_all();
}

void PngFileWriter::write_held() {
  std::vector<std::unique_ptr<PngFile>> held;
  {
    std::lock_guard lock(mutex_);
    held.swap(held_);
  }
  for (auto& file : held) write_inline(std::move(file));
}

// A process limit may refuse a thread: the workers there are go on alone, and with none at all
// the loop's own thread does the work. Workers take no signals: a break or termination must
// reach the loop's thread, whose blocked write it ends.
void PngFileWriter::start_worker() {
  sigset_t every, before;
  sigfillset(&every);
  // Faults stay deliverable to the thread that makes them.
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    sigdelset(&every, fault);
  }
  pthread_sigmask(SIG_BLOCK, &every, &before);
  try {
    threads_.emplace_back(&PngFileWriter::work, this);
  } catch (const std::system_error&) {
    max_workers_ = static_cast<unsigned>(threads_.size());
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void PngFileWriter::write_inline(std::unique_ptr<PngFile> file) {
  write_file(*file, inline_encoder_);
  std::lock_guard lock(mutex_);
  spare_.push_back(std::move(file));
}

// A failed allocation fails this file, with its reason, and the run goes on.
void PngFileWriter::write_file(PngFile& file, std::unique_ptr<PngEncoder>& encoder) {
  files::IoError error;
  try {
    if (!encoder) encoder = std::make_unique<PngEncoder>();
    error = files::write_file_replacing(file.path, encoder->encode(file.image), file_mode_).error;
  } catch (const std::bad_alloc&) {
    error = {files::IoStatus::write_failed, ENOMEM};
  }
  // An interrupted write ends with the run, which the signal ends.
  if (!error || error.status == files::IoStatus::interrupted) return;
  std::lock_guard lock(mutex_);
  failures_.push_back({file.path, error});
}

void PngFileWriter::work() {
  std::unique_ptr<PngEncoder> encoder;
  for (;;) {
    std::unique_ptr<PngFile> file;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;
      file = std::move(queue_.front());
      queue_.pop_front();
    }
    write_file(*file, encoder);
    {
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(file));
      --in_flight_;
    }
    room_ready_.notify_all();
  }
}

std::vector<WriteFailure> PngFileWriter::take_failures() {
  std::lock_guard lock(mutex_);
  return std::exchange(failures_, {});
}

void PngFileWriter::finish() {
  write_held();
  std::unique_lock lock(mutex_);
  room_ready_.wait(lock, [this] { return in_flight_ == 0; });
}

}  // namespace zelv::hosts

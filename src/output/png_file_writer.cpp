#include "output/png_file_writer.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>
#include <utility>

namespace zelv::output {

namespace {

// Encoding keeps pace with the loop on a few cores; more would only cost memory.
constexpr unsigned kMaxWorkers = 4;
// A thread costs more than one picture's files (its snapshot and export): they wait for more
// work, or are written at the end in the caller's thread.
constexpr std::size_t kFilesBeforeThreads = 2;
// Each waiting file holds a descriptor; the workers need theirs too.
constexpr std::size_t kMostClosesWaiting = 16;
// A write opens two files at most (the new one, and the one it replaces or compares), and leaves
// room for two that the libraries around it may open meanwhile (a sanitizer's pipe).
constexpr std::size_t kDescriptorsPerWrite = 4;
constexpr rlim_t kDescriptorsForLateCloses = 256;

unsigned workers_for_cores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(cores - 1, kMaxWorkers);
}

unsigned workers_the_budget_holds(const files::DescriptorBudget& descriptors) {
  return static_cast<unsigned>(
      std::min<std::size_t>(descriptors.capacity() / kDescriptorsPerWrite, kMaxWorkers));
}

// The writer's threads take no signals: a break or termination must reach the loop's thread,
// whose blocked write it ends. A process limit may refuse a thread: none is given back then.
template <typename Body>
std::thread thread_without_signals(Body body) {
  sigset_t every, before;
  sigfillset(&every);
  // Faults stay deliverable to the thread that makes them.
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    sigdelset(&every, fault);
  }
  pthread_sigmask(SIG_BLOCK, &every, &before);
  std::thread thread;
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

bool may_open_many_descriptors() {
  struct rlimit limit {};
  return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= kDescriptorsForLateCloses;
}

}  // namespace

FileCloser::~FileCloser() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void FileCloser::close_later(files::File file) {
  if (!file.is_open()) return;
  {
    std::lock_guard lock(mutex_);
    if (started() && waiting_.size() < kMostClosesWaiting) {
      waiting_.push_back(std::move(file));
      ready_.notify_one();
      return;
    }
  }
  (void)file.close();
  descriptors_.give_back(1);
}

// Under the lock. The thread starts with the first file, so a run that replaces none has none.
bool FileCloser::started() {
  if (!looked_at_limit_) {
    looked_at_limit_ = true;
    if (may_open_many_descriptors()) thread_ = thread_without_signals([this] { close_waiting(); });
  }
  return thread_.joinable();
}

void FileCloser::close_waiting() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    files::File file = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    (void)file.close();
    descriptors_.give_back(1);
    lock.lock();
  }
}

PngFileWriter::PngFileWriter(unsigned workers, files::DescriptorBudget& descriptors)
    : descriptors_(descriptors), file_mode_(files::default_file_mode()), closer_(descriptors) {
  set_workers(workers);
}

PngFileWriter::~PngFileWriter() {
  finish();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void PngFileWriter::set_workers(unsigned workers) {
  if (workers != kWorkersForCores)
    workers = std::min(workers, workers_the_budget_holds(descriptors_));
  max_workers_ = workers;
  capacity_ = 2 * std::max(workers == kWorkersForCores ? 1u : workers, 1u);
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
    if (max_workers_ == kWorkersForCores) set_workers(workers_for_cores());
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

// Where a thread is refused, the workers there are go on alone, and with none at all the loop's
// own thread does the work.
void PngFileWriter::start_worker() {
  std::thread thread = thread_without_signals([this] { work(); });
  if (thread.joinable()) {
    threads_.push_back(std::move(thread));
  } else {
    max_workers_ = static_cast<unsigned>(threads_.size());
  }
}

// The file each replaced is closed at once: one picture's files start no thread, and on one core
// a closing thread gained nothing.
void PngFileWriter::write_inline(std::unique_ptr<PngFile> file) {
  write_file(*file, inline_encoder_);
  std::lock_guard lock(mutex_);
  spare_.push_back(std::move(file));
}

// A failed allocation fails this file, with its reason, and the run goes on. The file replaced
// comes back open.
files::File PngFileWriter::write_file(PngFile& file, std::unique_ptr<PngEncoder>& encoder) {
  files::Replaced replaced;
  try {
    if (!encoder) encoder = std::make_unique<PngEncoder>();
    replaced = files::write_file_replacing(file.path, encoder->encode(file.image), file_mode_);
  } catch (const std::bad_alloc&) {
    replaced.error = {files::IoStatus::write_failed, ENOMEM};
  }
  const files::IoError error = replaced.error;
  // An interrupted write ends with the run, which the signal ends.
  if (error && error.status != files::IoStatus::interrupted) {
    std::lock_guard lock(mutex_);
    failures_.push_back({file.path, error});
  }
  return std::move(replaced.previous);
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
    descriptors_.take(kDescriptorsPerWrite);
    files::File replaced = write_file(*file, encoder);
    // The file replaced keeps its descriptor's share until the closer is done with it.
    descriptors_.give_back(replaced.is_open() ? kDescriptorsPerWrite - 1 : kDescriptorsPerWrite);
    {
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(file));
      --in_flight_;
    }
    room_ready_.notify_all();
    closer_.close_later(std::move(replaced));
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

}  // namespace zelv::output

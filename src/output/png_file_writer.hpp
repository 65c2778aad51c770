#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/descriptor_budget.hpp"
#include "files/file_io.hpp"
#include "output/png.hpp"

namespace zelv::output {

// One PNG file to write. Its buffers go back to the writer to be filled again.
struct PngFile {
  std::string path;
  PngImage image;
};

struct WriteFailure {
  std::string path;
  files::IoError error;
};

// Closes the files that writes replaced, in a thread of its own: freeing their blocks waits for
// the device where the file system discards them. A process that may open few descriptors closes
// each at once. Each file comes with the one descriptor of the budget it holds, given back when
// it is closed.
class FileCloser {
 public:
  explicit FileCloser(files::DescriptorBudget& descriptors) : descriptors_(descriptors) {}
  ~FileCloser();
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

  // Closed now when the thread cannot take it (none, or too many waiting).
  void close_later(files::File file);

 private:
  bool started();
  void close_waiting();

  files::DescriptorBudget& descriptors_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<files::File> waiting_;
  std::thread thread_;
  bool looked_at_limit_ = false;
  bool stopping_ = false;
};

// Encodes and writes PNG files in worker threads while the viewing loop goes on; snapshots and
// exported pictures share them. The workers and the closer hold no more descriptors than the
// budget gives them; with too small a one there are no workers.
class PngFileWriter {
 public:
  // One less than the cores, up to a few: counted only once a thread is wanted.
  static constexpr unsigned kWorkersForCores = ~0u;

  // workers 0: everything is done in the caller's thread.
  explicit PngFileWriter(unsigned workers = kWorkersForCores,
                         files::DescriptorBudget& descriptors = files::DescriptorBudget::writers());
  ~PngFileWriter();
  PngFileWriter(const PngFileWriter&) = delete;
  PngFileWriter& operator=(const PngFileWriter&) = delete;

  // A file to fill, holding the buffers of one already written where there is one; waits while
  // the workers have as much as they may hold.
  std::unique_ptr<PngFile> blank();
  void submit(std::unique_ptr<PngFile> file);
  // Failures found since the last call.
  std::vector<WriteFailure> take_failures();
  // Waits until every file submitted so far is written.
  void finish();

 private:
  void work();
  void start_worker();
  void write_inline(std::unique_ptr<PngFile> file);
  void write_held();
  void set_workers(unsigned workers);
  files::File write_file(PngFile& file, std::unique_ptr<PngEncoder>& encoder);

  files::DescriptorBudget& descriptors_;
  std::unique_ptr<PngEncoder> inline_encoder_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable room_ready_;
  std::deque<std::unique_ptr<PngFile>> queue_;
  std::vector<std::unique_ptr<PngFile>> held_;   // submitted before any thread was worth starting
  std::vector<std::unique_ptr<PngFile>> spare_;  // written files' buffers, for reuse
  std::vector<WriteFailure> failures_;
  std::size_t in_flight_ = 0;
  std::size_t capacity_;
  unsigned max_workers_;
  unsigned file_mode_;
  unsigned idle_ = 0;
  bool stopping_ = false;
  FileCloser closer_;
  std::vector<std::thread> threads_;
};

}  // namespace zelv::output

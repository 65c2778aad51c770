#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/file_io.hpp"
#include "hosts/png.hpp"
#include "screen/font.hpp"
#include "screen/screen_model.hpp"

namespace zelv::hosts {

// Writes the screen as it stands, text layer included, to DIR/NNNN-NAME.png. The screen is
// captured at once; encoding and writing go on in worker threads while the viewing loop goes on.
class SnapshotWriter {
 public:
  struct Failure {
    std::string path;
    files::IoError error;
  };

  // workers 0: everything is done in the caller's thread.
  explicit SnapshotWriter(std::string directory, unsigned workers = default_workers());
  ~SnapshotWriter();
  SnapshotWriter(const SnapshotWriter&) = delete;
  SnapshotWriter& operator=(const SnapshotWriter&) = delete;

  // Creates the directory if missing; false with a reason when it cannot be used.
  bool prepare(std::string& error) const;
  void submit(int number, std::string_view name, const screen::ScreenModel& screen);
  // Failures found since the last call.
  std::vector<Failure> take_failures();
  // True once the first snapshot found no font for its text layer (reported once by the caller).
  bool font_missing() const { return font_missing_; }
  // Waits until every snapshot submitted so far is written.
  void finish();

  std::string path_for(int number, std::string_view name) const;
  static unsigned default_workers();

 private:
  struct Job;
  const screen::Font* font();
  void work();
  void start_worker();
  void write_inline(std::unique_ptr<Job> job);
  void write_job(Job& job, std::unique_ptr<PngEncoder>& encoder);

  std::string directory_;
  std::unique_ptr<screen::Font> font_;
  bool font_looked_up_ = false;
  bool font_missing_ = false;
  std::unique_ptr<PngEncoder> inline_encoder_;

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable room_ready_;
  std::deque<std::unique_ptr<Job>> queue_;
  std::vector<std::unique_ptr<Job>> spare_;  // finished jobs' buffers, for reuse
  std::vector<Failure> failures_;
  std::size_t in_flight_ = 0;
  std::size_t capacity_;
  unsigned max_workers_;
  unsigned file_mode_;
  unsigned idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zelv::hosts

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

// One PNG file to write. Its buffers go back to the writer to be filled again.
struct PngFile {
  std::string path;
  PngImage image;
};

struct WriteFailure {
  std::string path;
  files::IoError error;
};

// Encodes and writes PNG files in worker threads while the viewing loop goes on; snapshots and
// exported pictures share them.
class PngFileWriter {
 public:
  // workers 0: everything is done in the caller's thread.
  explicit PngFileWriter(unsigned workers = default_workers());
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

  static unsigned default_workers();

 private:
  void work();
  void start_worker();
  void write_inline(std::unique_ptr<PngFile> file);
  void write_file(PngFile& file, std::unique_ptr<PngEncoder>& encoder);

  std::unique_ptr<PngEncoder> inline_encoder_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable room_ready_;
  std::deque<std::unique_ptr<PngFile>> queue_;
  std::vector<std::unique_ptr<PngFile>> spare_;  // written files' buffers, for reuse
  std::vector<WriteFailure> failures_;
  std::size_t in_flight_ = 0;
  std::size_t capacity_;
  unsigned max_workers_;
  unsigned file_mode_;
  unsigned idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// A file name of at most 255 bytes: `name` cut, at a character boundary, to leave room for
// `suffix_bytes` more.
std::string_view fitted_name(std::string_view name, std::size_t suffix_bytes);

// Writes the screen as it stands, text layer included, to DIR/NNNN-NAME.png. The screen is
// captured at once; encoding and writing go on in the file writer's threads.
class SnapshotWriter {
 public:
  using Failure = WriteFailure;

  // With workers of its own (0: everything in the caller's thread), or with those of `files`.
  explicit SnapshotWriter(std::string directory, unsigned workers = default_workers());
  SnapshotWriter(std::string directory, PngFileWriter& files);

  // Creates the directory if missing; false with a reason when it cannot be used.
  bool prepare(std::string& error) const;
  void submit(int number, std::string_view name, const screen::ScreenModel& screen);
  // Failures found since the last call, of every file the writer's threads wrote.
  std::vector<Failure> take_failures() { return files_.take_failures(); }
  // True once the first snapshot found no font for its text layer (reported once by the caller).
  bool font_missing() const { return font_missing_; }
  // Waits until every snapshot submitted so far is written.
  void finish() { files_.finish(); }
  PngFileWriter& files() { return files_; }

  std::string path_for(int number, std::string_view name) const;
  static unsigned default_workers() { return PngFileWriter::default_workers(); }

 private:
  const screen::Font* font();

  std::string directory_;
  std::unique_ptr<PngFileWriter> own_files_;
  PngFileWriter& files_;
  std::unique_ptr<screen::Font> font_;
  bool font_looked_up_ = false;
  bool font_missing_ = false;
};

// Creates the directory if missing; false with a reason when it cannot be used.
bool prepare_directory(const std::string& directory, std::string& error);

}  // namespace zelv::hosts

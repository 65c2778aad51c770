#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_io.hpp"
#include "output/output_names.hpp"
#include "output/png_file_writer.hpp"
#include "screen/font.hpp"
#include "screen/screen_model.hpp"

namespace zelv::output {

// Writes the screen as it stands, text layer included, to DIR/NNNN-NAME.png. The screen is
// captured at once; encoding and writing go on in the file writer's threads.
class SnapshotWriter {
 public:
  using Failure = WriteFailure;

  // With workers and names of its own (workers 0: everything in the caller's thread), or with
  // the run's file writer and the names every writer of the run takes.
  explicit SnapshotWriter(std::string directory,
                          unsigned workers = PngFileWriter::kWorkersForCores);
  SnapshotWriter(std::string directory, PngFileWriter& files, OutputNames& names);

  // Creates the directory if missing; what went wrong when it cannot be used.
  files::IoError prepare() const;
  void submit(int number, std::string_view name, const screen::ScreenModel& screen);
  // Failures found since the last call, of every file the writer's threads wrote.
  std::vector<Failure> take_failures() { return files_.take_failures(); }
  // True once the first snapshot found no font for its text layer (reported once by the caller).
  bool font_missing() const { return font_missing_; }
  // Waits until every snapshot submitted so far is written.
  void finish() { files_.finish(); }
  PngFileWriter& files() { return files_; }

  // The snapshot's path, taken for it among the run's names.
  std::string path_for(int number, std::string_view name);

 private:
  const screen::Font* font();

  std::string directory_;
  std::unique_ptr<PngFileWriter> own_files_;
  std::unique_ptr<OutputNames> own_names_;
  PngFileWriter& files_;
  OutputNames& names_;
  std::unique_ptr<screen::Font> font_;
  bool font_looked_up_ = false;
  bool font_missing_ = false;
};

}  // namespace zelv::output

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_io.hpp"
#include "output/output_names.hpp"
#include "output/png.hpp"
#include "output/png_file_writer.hpp"

namespace zelv::output {

enum class ExportTargetStatus : std::uint8_t { usable, directory_failed, stdout_is_terminal };

struct ExportTargetCheck {
  ExportTargetStatus status = ExportTargetStatus::usable;
  files::IoError error;  // why the directory failed
};

// Writes the pictures themselves, as DIR/NAME.png, or the one picture to standard output ("-").
class ExportWriter {
 public:
  static constexpr std::string_view kStandardOutput = "-";

  // `shared`: the snapshots' file writer, whose threads the exports use too; else its own.
  // `names`: those every writer of the run takes.
  ExportWriter(std::string target, PngFileWriter* shared, OutputNames& names);

  bool to_stdout() const { return target_ == kStandardOutput; }
  // The directory, created if missing; standard output, which must not be a terminal.
  ExportTargetCheck prepare() const;
  // Standard output was closed when the program started: the picture for it fails.
  void set_stdout_closed(bool closed) { stdout_closed_ = closed; }
  // Each picture scaled down to fit size x size; 0: as it is.
  void set_fit(int size) { fit_size_ = size; }

  // A file to fill for the picture of the listed name, then to submit; a name with folders in it
  // goes into them, made as needed.
  std::unique_ptr<PngFile> blank();
  void submit(std::string_view name, std::unique_ptr<PngFile> file);
  // Failures found since the last call; standard output's path is kStandardOutput.
  std::vector<WriteFailure> take_failures();
  void finish();
  int submitted() const { return submitted_; }

  // DIR/NAME.png, or NAME~2.png and on when an earlier output of the run took that name.
  std::string path_for(std::string_view name);

 private:
  void write_stdout(const PngImage& image);

  std::string target_;
  std::unique_ptr<PngFileWriter> own_files_;
  PngFileWriter* files_ = nullptr;
  OutputNames& names_;
  std::vector<WriteFailure> stdout_failures_;
  bool stdout_closed_ = false;
  int fit_size_ = 0;
  int submitted_ = 0;
};

}  // namespace zelv::output

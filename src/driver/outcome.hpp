#pragma once

#include <string_view>

#include "files/file_io.hpp"
#include "screen/console.hpp"

namespace zelv::driver {

// Why an entry could not be shown.
enum class EntryFailure { not_a_picture, cannot_open, cannot_read };

// What the entries of a run came to, for the exit status and for scripts reading standard error.
class RunOutcome {
 public:
  explicit RunOutcome(screen::Console& console) : console_(console) {}

  // Says so on standard error in one line, naming `path` as printed. A palette file is the
  // companion of a picture, not a failed one, and keeps only the lines it had: a shell's
  // "pics/*" names it as the pattern "pics/*.*" lists it.
  void note_failed_entry(std::string_view path, EntryFailure failure,
                         const files::IoError& error = {});
  // A path argument that brought no entry, named as typed.
  void note_no_match(std::string_view argument);

  bool entry_failed() const { return entry_failed_; }
  // 0, 2 when an entry could not be shown; 1 when an output failed, whatever else went wrong.
  int exit_code(bool output_failed) const;

 private:
  screen::Console& console_;
  bool entry_failed_ = false;
};

// A file that could not be had as a regular file could not be opened; one that could, read.
EntryFailure failure_of(const files::IoError& error);

}  // namespace zelv::driver

#include "driver/outcome.hpp"

#include <sys/stat.h>

#include <string>

#include "driver/messages.hpp"
#include "format/names.hpp"

namespace zelv::driver {
namespace {

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

EntryFailure failure_of(const files::IoError& error) {
  const bool opened =
      error.status != files::IoStatus::open_failed && error.status != files::IoStatus::not_regular;
  return opened ? EntryFailure::cannot_read : EntryFailure::cannot_open;
}

void RunOutcome::note_failed_entry(std::string_view path, EntryFailure failure,
                                   const files::IoError& error) {
  if (names_palette_file(path)) return;
  entry_failed_ = true;
  switch (failure) {
    case EntryFailure::not_a_picture:
      return console_.host_error(messages::kEntryNotAPicture, path);
    case EntryFailure::cannot_open:
      return console_.host_error(messages::kEntryCannotOpen, path, files::reason_text(error));
    case EntryFailure::cannot_read:
      return console_.host_error(messages::kEntryCannotRead, path, files::reason_text(error));
  }
}

void RunOutcome::note_no_match(std::string_view argument) {
  entry_failed_ = true;
  const bool pattern =
      argument.find_first_of("*?") != std::string_view::npos || exists(std::string(argument));
  console_.host_error(pattern ? messages::kNothingMatches : messages::kNoSuchPath, argument);
}

int RunOutcome::exit_code(bool output_failed) const {
  if (output_failed) return 1;
  return entry_failed_ ? 2 : 0;
}

}  // namespace zelv::driver

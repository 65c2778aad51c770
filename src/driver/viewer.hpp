#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/entry_list.hpp"
#include "driver/entry_source.hpp"
#include "driver/outcome.hpp"
#include "driver/show_entry.hpp"
#include "driver/switches.hpp"
#include "format/dump.hpp"
#include "output/export.hpp"
#include "output/snapshot.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"

namespace zelv::driver {

// The viewing loop: owns what lives for the whole run, lists the entries as the walk reaches
// them and walks them as the keys at the waits ask; `EntryShow` shows each.
class Viewer {
 public:
  Viewer(const RunOptions& options, std::unique_ptr<ImageBuffer> buffer, screen::Display& display,
         screen::Console& console, output::SnapshotWriter* snapshots,
         output::ExportWriter* exports = nullptr, bool screen_seen = true);

  // An export to standard output takes one entry over all path arguments; false after saying so.
  bool one_entry_for_stdout(const std::vector<std::string>& paths);
  // Lists and shows the entries of every path argument, in order, and walks them as the keys at
  // the waits ask, until the walk passes the last entry or a key ends it.
  void show_all(const std::vector<std::string>& paths);
  // Waits for the snapshots and exports still being written and reports those that failed.
  void finish_output() { show_.finish_output(); }
  // With an export to standard output that wrote nothing, says so and fails the run.
  void end_of_stdout_export() { show_.end_of_stdout_export(); }
  void write_contact_sheet() { show_.write_contact_sheet(); }
  // A snapshot, export or .rgb file that was asked for could not be written.
  bool output_failed() const { return too_many_for_stdout_ || show_.output_failed(); }
  const RunOutcome& outcome() const { return outcome_; }

 private:
  // The walk of a host that holds every picture: each waits for a key; next at the last and
  // previous at the first stay there, q, Escape or a closed host end it.
  void walk_waiting();
  std::string position(std::size_t at) const;
  // Where the walk goes from the entry `at` after its wait's `action`; nullopt where it ends.
  std::optional<std::size_t> walk_on(std::size_t at, std::optional<screen::KeyAction> action);
  // Lists path arguments until the entry `index` is known; false when there are not that many.
  bool reach(std::size_t index);
  // The entry a key moves to from `at`; nullopt for a key that goes on, or moves nowhere.
  std::optional<std::size_t> jump_target(screen::KeyAction action, std::size_t at);
  // The host's wait after the last picture, once what was saved is written.
  std::optional<screen::KeyAction> hold();
  // What the key at the entry's wait asks for, nullopt when no key was read.
  std::optional<screen::KeyAction> wait_step(bool drawn);
  std::optional<screen::KeyAction> slideshow_wait();

  const RunOptions& options_;
  screen::Display& display_;
  screen::Console& console_;
  files::Listings listings_;                       // the run's one reading of each directory
  EntrySource entry_source_{listings_, console_};  // paths through disk images and archives
  RunOutcome outcome_{console_};
  EntryShow show_;
  const std::vector<std::string>* paths_ = nullptr;
  std::size_t paths_listed_ = 0;
  std::vector<Entry> entries_;  // of the arguments listed so far, in the order of the run
  // Once a key has moved from the host's wait after the last picture, every picture waits so.
  bool holding_ = false;
  // Neither /k nor a slideshow, and a host that holds every picture.
  bool waits_ = false;
  bool too_many_for_stdout_ = false;
};

}  // namespace zelv::driver

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/dump_file.hpp"
#include "driver/file_list.hpp"
#include "driver/outcome.hpp"
#include "driver/switches.hpp"
#include "format/dump.hpp"
#include "hosts/export.hpp"
#include "hosts/snapshot.hpp"
#include "palette/palette.hpp"
#include "render/reduce.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"

namespace zelv::driver {

// The viewing loop: owns what lives for the whole run and shows one entry after another.
class Viewer {
 public:
  Viewer(const RunOptions& options, std::unique_ptr<ImageBuffer> buffer, screen::Display& display,
         screen::Console& console, hosts::SnapshotWriter* snapshots,
         hosts::ExportWriter* exports = nullptr, bool screen_seen = true);

  // An export to standard output takes one entry over all path arguments; false after saying so.
  bool one_entry_for_stdout(const std::vector<std::string>& paths);
  // Lists and shows the entries of every path argument, in order.
  void show_all(const std::vector<std::string>& paths);
  // Waits for the snapshots and exports still being written and reports those that failed.
  void finish_output();
  // With an export to standard output that wrote nothing, says so and fails the run.
  void end_of_stdout_export();
  // A snapshot, export or .rgb file that was asked for could not be written.
  bool output_failed() const { return output_failed_; }
  const RunOutcome& outcome() const { return outcome_; }

 private:
  void show_path_argument(const std::string& argument);
  void show_entry(const PathSearch& search, const std::string& name);
  LoadResult set_palette_and_load(ScreenKind kind, char kind_character, const std::string& path);
  void set_colours(const palette::EntryColours& colours);
  // true when a renderer drew the picture (whole or cut short); `header`: the dump passed the
  // header test.
  bool draw(ScreenKind kind, bool header);
  void end_entry(const std::string& name, bool drawn);
  void picture_complete(const std::string& name, bool drawn);
  void wait_step();
  void report_snapshot_failures();
  // The whole picture in its own colours, whatever the screen showed of it.
  void export_picture(ScreenKind kind, const std::string& name);
  void report_export_failures();
  void show_usage();
  void print_error_line(std::string_view text);

  const RunOptions& options_;
  std::unique_ptr<ImageBuffer> buffer_;
  screen::Display& display_;
  screen::Console& console_;
  hosts::SnapshotWriter* snapshots_;
  hosts::ExportWriter* exports_;
  palette::EntryColours colours_;  // those of the entry being shown
  render::CarryState carry_;
  files::Listings listings_;  // the run's one reading of each directory
  std::string base_name_;
  int entry_number_ = 0;
  bool output_failed_ = false;
  RunOutcome outcome_{console_};
  bool font_warning_given_ = false;
  // Something shows the screen: a front end, a snapshot or a /k wait (whose keys the renderers'
  // polls would take). Unseen, the screen is not drawn and the carried error keeps no carry.
  bool screen_seen_;
};

}  // namespace zelv::driver

#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/dump_file.hpp"
#include "driver/entry_list.hpp"
#include "driver/entry_source.hpp"
#include "driver/file_list.hpp"
#include "driver/outcome.hpp"
#include "driver/switches.hpp"
#include "format/dump.hpp"
#include "hosts/export.hpp"
#include "hosts/snapshot.hpp"
#include "palette/palette.hpp"
#include "render/picture.hpp"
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
  // Lists and shows the entries of every path argument, in order, and walks them as the keys at
  // the waits ask, until the walk passes the last entry or a key ends it.
  void show_all(const std::vector<std::string>& paths);
  // Waits for the snapshots and exports still being written and reports those that failed.
  void finish_output();
  // With an export to standard output that wrote nothing, says so and fails the run.
  void end_of_stdout_export();
  // A snapshot, export or .rgb file that was asked for could not be written.
  bool output_failed() const { return output_failed_; }
  const RunOutcome& outcome() const { return outcome_; }

 private:
  // Where the walk goes from the entry `at` after its wait's `action`; nullopt where it ends.
  std::optional<std::size_t> walk_on(std::size_t at, std::optional<screen::KeyAction> action);
  // Lists path arguments until the entry `index` is known; false when there are not that many.
  bool reach(std::size_t index);
  // The entry a key moves to from `at`; nullopt for a key that goes on, or moves nowhere.
  std::optional<std::size_t> jump_target(screen::KeyAction action, std::size_t at);
  // The host's wait after the last picture, once what was saved is written.
  std::optional<screen::KeyAction> hold();
  // Shows the entry; what the key at its wait asks for, nullopt when no key was read.
  std::optional<screen::KeyAction> show_entry(const Entry& entry);
  LoadResult set_palette_and_load(ScreenKind kind, char kind_character, const std::string& path);
  void set_colours(const palette::EntryColours& colours);
  // true when a renderer drew the picture (whole or cut short); `header`: the dump passed the
  // header test.
  bool draw(ScreenKind kind, bool header);
  std::optional<screen::KeyAction> end_entry(const std::string& name, bool drawn);
  void picture_complete(const std::string& name, bool drawn);
  std::optional<screen::KeyAction> wait_step(bool drawn);
  std::optional<screen::KeyAction> slideshow_wait();
  void report_snapshot_failures();
  // The whole picture in its own colours, whatever the screen showed of it.
  void export_picture(ScreenKind kind, const std::string& name, render::PictureExtent extent = {});
  void export_interlaced(ScreenKind kind, const std::string& name);
  void submit_export(const std::string& name, std::unique_ptr<hosts::PngFile> file,
                     const render::PictureShape& shape);
  bool load_copy_picture(ScreenKind kind, std::size_t file_bytes, render::PictureExtent& extent);
  bool load_companion(ScreenKind kind, const std::string& host_prefix, const std::string& name);
  bool draw_interlaced(ScreenKind kind);
  void report_export_failures();
  void show_usage();
  void print_error_line(std::string_view text);

  const RunOptions& options_;
  std::unique_ptr<ImageBuffer> buffer_;
  std::unique_ptr<ImageBuffer> page1_;  // an interlaced picture's second page, once one is seen
  screen::Display& display_;
  screen::Console& console_;
  hosts::SnapshotWriter* snapshots_;
  hosts::ExportWriter* exports_;
  palette::EntryColours colours_;  // those of the entry being shown
  render::CarryState carry_;
  files::Listings listings_;                       // the run's one reading of each directory
  EntrySource entry_source_{listings_, console_};  // paths through disk images and archives
  const std::vector<std::string>* paths_ = nullptr;
  std::size_t paths_listed_ = 0;
  std::vector<Entry> entries_;  // of the arguments listed so far, in the order of the run
  // Once a key has moved from the host's wait after the last picture, every picture waits so.
  bool holding_ = false;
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

#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "driver/entry_list.hpp"
#include "driver/entry_source.hpp"
#include "driver/outcome.hpp"
#include "driver/switches.hpp"
#include "entry/entry_picture.hpp"
#include "format/dump.hpp"
#include "output/contact_sheet.hpp"
#include "output/export.hpp"
#include "output/snapshot.hpp"
#include "palette/palette.hpp"
#include "render/picture.hpp"
#include "render/render.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"

namespace zelv::driver {

// Shows one entry: its path, the picture the entry's road gives, drawn and saved, and every word
// said of it; keeps the snapshots and exports of the run and what became of them.
class EntryShow final : private entry::EntryWatch {
 public:
  EntryShow(const RunOptions& options, std::unique_ptr<ImageBuffer> buffer,
            screen::Display& display, screen::Console& console, output::SnapshotWriter* snapshots,
            output::ExportWriter* exports, bool screen_seen, files::Listings& listings,
            EntrySource& entry_source, RunOutcome& outcome);

  // true when a renderer drew the picture (whole or cut short).
  bool show(const Entry& entry);
  // What the last entry shown was, for the walk's position; no kind where nothing was drawn.
  ScreenKind shown_kind() const { return shown_kind_; }
  const render::PictureShape& shown_shape() const { return shown_shape_; }
  // Waits for the snapshots and exports still being written and reports those that failed.
  void finish_output();
  // Before entry `at` of the `known` listed so far: a long run that saves its pictures and shows
  // no screen tells how far it is, on a terminal's standard error.
  void show_progress(std::size_t at, std::size_t known);
  // With an export to standard output that wrote nothing, says so and fails the run.
  void end_of_stdout_export();
  // The contact sheet of the pictures shown, when one was asked for and any picture was shown.
  void write_contact_sheet();
  bool exports_to_stdout() const { return exports_ != nullptr && exports_->to_stdout(); }
  // A snapshot, export or .rgb file that was asked for could not be written.
  bool output_failed() const { return output_failed_; }

 private:
  void palette_looked_up(const entry::PaletteLookup& lookup) override;
  void colours_chosen(const palette::EntryColours& colours) override;
  void report_page1(const entry::Page1& page1);
  // `picture`: the dump passed the header test, or is a COPY picture.
  bool draw(ScreenKind kind, bool picture);
  bool draw_interlaced(ScreenKind kind);
  void picture_complete(const std::string& name, bool drawn);
  void report_snapshot_failures();
  // The whole picture in its own colours, whatever the screen showed of it.
  void export_picture(const entry::EntryPicture& picture, const std::string& name);
  void fill_export(const entry::EntryPicture& picture, output::PngImage& image);
  // An entry the walk comes back to keeps its first cell.
  void add_to_sheet(const entry::EntryPicture& picture, const std::string& path,
                    const std::string& name);
  void report_export_failures();
  void print_error_line(std::string_view text);

  const RunOptions& options_;
  std::unique_ptr<ImageBuffer> buffer_;
  std::unique_ptr<ImageBuffer> page1_;  // an interlaced picture's second page, once one is seen
  screen::Display& display_;
  screen::Console& console_;
  output::SnapshotWriter* snapshots_;
  output::ExportWriter* exports_;
  std::unique_ptr<output::ContactSheet> sheet_;
  std::set<std::string> sheet_paths_;
  files::Listings& listings_;
  EntrySource& entry_source_;
  RunOutcome& outcome_;
  palette::EntryColours colours_;  // those of the entry being shown
  render::CarryState carry_;
  std::string base_name_;  // of the entry being shown, which its .rgb file takes
  std::string path_;       // of the entry being shown
  // The .rgb file each entry took: a later entry of the same base name takes NAME~2.rgb, an
  // entry shown again its own.
  output::OutputNames rgb_names_;
  std::map<std::string, std::string> rgb_files_;
  std::chrono::steady_clock::time_point progress_start_{}, progress_drawn_{};
  int entry_number_ = 0;
  ScreenKind shown_kind_ = ScreenKind::none;
  render::PictureShape shown_shape_;
  bool output_failed_ = false;
  bool font_warning_given_ = false;
  // Something shows the screen: a front end, a snapshot or a /k wait (whose keys the renderers'
  // polls would take). Unseen, the screen is not drawn and the carried error keeps no carry.
  bool screen_seen_;

  const std::string& rgb_file();
};

}  // namespace zelv::driver

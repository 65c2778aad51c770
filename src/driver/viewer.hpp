#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/dump_file.hpp"
#include "driver/file_list.hpp"
#include "driver/switches.hpp"
#include "format/dump.hpp"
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
         screen::Console& console, hosts::SnapshotWriter* snapshots);

  // Lists and shows the entries of every path argument, in order.
  void show_all(const std::vector<std::string>& paths);
  // Waits for the snapshots still being written and reports those that failed.
  void finish_snapshots();
  // A snapshot or .rgb file that was asked for could not be written.
  bool output_failed() const { return output_failed_; }

 private:
  void show_path_argument(const std::string& argument);
  void show_entry(const PathSearch& search, const std::string& name);
  LoadResult set_palette_and_load(ScreenKind kind, char kind_character, const std::string& path);
  void set_colours(const palette::RgbTable& colours);
  // true when a renderer drew the picture (whole or cut short).
  bool draw(ScreenKind kind, std::size_t file_bytes);
  void picture_complete(const std::string& name, bool drawn);
  void wait_step();
  void report_snapshot_failures();
  void show_usage();
  void print_error_line(std::string_view text);

  const RunOptions& options_;
  std::unique_ptr<ImageBuffer> buffer_;
  screen::Display& display_;
  screen::Console& console_;
  hosts::SnapshotWriter* snapshots_;
  render::CarryState carry_;
  RunListings listings_;
  std::string base_name_;
  int entry_number_ = 0;
  bool output_failed_ = false;
  bool font_warning_given_ = false;
};

}  // namespace zelv::driver

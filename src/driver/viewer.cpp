#include "driver/viewer.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "driver/messages.hpp"
#include "render/picture.hpp"
#include "render/render.hpp"

namespace zelv::driver {
namespace {

constexpr std::int16_t kWholeScreen = 0;
constexpr std::int16_t kFilled = 3;

bool names_directory(const std::string& path) {
  struct stat info;
  return stat(host_path(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Viewer::Viewer(const RunOptions& options, std::unique_ptr<ImageBuffer> buffer,
               screen::Display& display, screen::Console& console, hosts::SnapshotWriter* snapshots,
               hosts::ExportWriter* exports, bool screen_seen)
    : options_(options),
      buffer_(std::move(buffer)),
      display_(display),
      console_(console),
      snapshots_(snapshots),
      exports_(exports),
      screen_seen_(screen_seen) {}

void Viewer::print_error_line(std::string_view text) {
  console_.out_line(messages::own_text(console_, text));
}

void Viewer::show_usage() { console_.out_line(messages::own_text(console_, messages::kUsage)); }

void Viewer::show_all(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (!path.empty()) show_path_argument(path);
  }
}

bool Viewer::one_entry_for_stdout(const std::vector<std::string>& paths) {
  if (exports_ == nullptr || !exports_->to_stdout()) return true;
  std::size_t entries = 0;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    const PathSearch search = parse_path_argument(path, names_directory(path));
    entries += list_files(search.search_pattern, listings_).names.size();
  }
  if (entries <= 1) return true;
  output_failed_ = true;
  console_.host_error(messages::kTooManyForStdout, std::to_string(entries));
  return false;
}

void Viewer::show_path_argument(const std::string& argument) {
  const PathSearch search = parse_path_argument(argument, names_directory(argument));
  const FileList list = list_files(search.search_pattern, listings_);
  if (list.status != ListStatus::files) {
    print_error_line(messages::kNoMatch);
    outcome_.note_no_match();
    return;
  }
  for (const std::string& name : list.names) show_entry(search, name);
}

void Viewer::show_entry(const PathSearch& search, const std::string& name) {
  // Entries that draw nothing poll no keys: a break must still end a long run of them.
  display_.check_break();
  ++entry_number_;
  const std::string file_path = search.dir_prefix + name;
  display_.entry_started(file_path);
  display_.clear_screen(kWholeScreen);
  console_.out_name_line(file_path);
  // Only the typed prefix may use backslashes: in a listed name a backslash is part of the name
  // (the second byte of many Shift-JIS characters) and must not lead to another file.
  const std::string host_prefix = host_path(search.dir_prefix);
  const NameParts parts = split_name(host_prefix, name);
  base_name_ = parts.base_name;
  const ScreenKind kind = kind_from_extension(parts.extension);
  const char kind_character = parts.extension.size() >= 3 ? parts.extension[2] : '\0';
  const LoadResult load = set_palette_and_load(kind, kind_character, host_prefix + name);
  if (load.status == LoadStatus::open_failed) {
    show_usage();
    console_.err_with_name(messages::own_text(console_, messages::kCannotOpen), file_path);
  }
  bool drawn = false;
  if (load.status == LoadStatus::loaded) {
    const bool header = header_ok(*buffer_, load.bytes);
    if (header) export_picture(kind, name);
    drawn = draw(kind, header);
  }
  if (load.read_error) {
    outcome_.note_failed_entry(file_path, failure_of(load.read_error), load.read_error);
  } else if (!drawn) {
    outcome_.note_failed_entry(file_path, EntryFailure::not_a_picture);
  }
  end_entry(name, drawn);
}

void Viewer::end_entry(const std::string& name, bool drawn) {
  picture_complete(name, drawn);
  wait_step();
}

LoadResult Viewer::set_palette_and_load(ScreenKind kind, char kind_character,
                                        const std::string& path) {
  ImageBuffer& buffer = *buffer_;
  if (has_own_palette(kind)) {
    const std::string palette_name = palette::palette_file_name(base_name_, kind_character);
    if (const auto read = palette::read_palette_file(palette_name, buffer, listings_); read.bytes) {
      if (read.error) {
        console_.host_error(messages::kCannotRead, read.path, files::reason_text(read.error));
      }
      // The palette file lies where the dump goes: its colours are set before the dump is read.
      set_colours(
          palette::palette_file_colours(palette::PaletteTable(buffer.data(), 32), *read.bytes));
      return load_dump(path, buffer);
    }
    console_.err_with_name(messages::own_text(console_, messages::kCannotOpen), palette_name);
  }
  const LoadResult load = load_dump(path, buffer, kind);
  const std::size_t supplied = load.status == LoadStatus::loaded ? load.bytes : 0;
  set_colours(palette::dump_colours(kind, buffer, supplied, options_.settings.mono_mode));
  return load;
}

void Viewer::set_colours(const palette::EntryColours& colours) {
  colours_ = colours;
  display_.set_palette(colours.display);
  if (!options_.settings.write_rgb_file) return;
  const std::string name = palette::rgb_file_name(base_name_);
  switch (palette::write_rgb_file(name, colours.display)) {
    case palette::RgbFileResult::written:
      break;
    case palette::RgbFileResult::open_failed:
      output_failed_ = true;
      console_.err_with_name(messages::own_text(console_, messages::kCannotOpen), name);
      break;
    case palette::RgbFileResult::write_failed:
      output_failed_ = true;
      console_.err_with_name(messages::own_text(console_, messages::kCannotWrite), name);
      break;
  }
}

bool Viewer::draw(ScreenKind kind, bool header) {
  if (!header) {
    print_error_line(messages::kUnsupported);
    return false;
  }
  if (!screen_seen_ && facts_of(kind).renderer != Renderer::none) return true;
  display_.set_color(0);
  display_.fill_rect(kFilled, 0, 0, screen::kScreenWidth - 1, screen::kScreenHeight - 1);
  if (render::render_picture(kind, *buffer_, options_.settings, carry_, display_, colours_.msx)) {
    return true;
  }
  print_error_line(messages::kUnsupported);
  return false;
}

void Viewer::picture_complete(const std::string& name, bool drawn) {
  console_.flush();
  if (drawn) {
    display_.picture_complete();
  } else {
    display_.nothing_drawn();
  }
  if (snapshots_ == nullptr) return;
  snapshots_->submit(entry_number_, name, display_.screen());
  report_snapshot_failures();
}

void Viewer::report_snapshot_failures() {
  if (snapshots_->font_missing() && !font_warning_given_) {
    font_warning_given_ = true;
    console_.host_error(messages::kNoFont, {});
  }
  for (const auto& failure : snapshots_->take_failures()) {
    output_failed_ = true;
    console_.host_error(messages::kCannotWriteOutput, failure.path,
                        files::reason_text(failure.error));
  }
}

void Viewer::export_picture(ScreenKind kind, const std::string& name) {
  if (exports_ == nullptr || kind == ScreenKind::none) return;
  auto file = exports_->blank();
  hosts::PngImage& image = file->image;
  const render::PictureShape shape =
      render::dump_picture(kind, *buffer_, colours_.msx, image.palette, image.rows);
  image.width = shape.width;
  image.height = shape.height;
  image.bit_depth = shape.bit_depth();
  image.type = shape.direct_colour() ? hosts::PngColourType::rgb : hosts::PngColourType::indexed;
  exports_->submit(name, std::move(file));
  report_export_failures();
}

void Viewer::report_export_failures() {
  for (const auto& failure : exports_->take_failures()) {
    output_failed_ = true;
    const std::string reason = files::reason_text(failure.error);
    if (exports_->to_stdout()) {
      console_.host_error(messages::kCannotWriteStdout, reason);
    } else {
      console_.host_error(messages::kCannotWriteOutput, failure.path, reason);
    }
  }
}

void Viewer::finish_output() {
  if (snapshots_ != nullptr) {
    snapshots_->finish();
    report_snapshot_failures();
  }
  if (exports_ == nullptr) return;
  exports_->finish();
  report_export_failures();
}

// A pipe waiting for a picture must hear that none came.
void Viewer::end_of_stdout_export() {
  if (exports_ == nullptr || !exports_->to_stdout() || exports_->submitted() > 0) return;
  output_failed_ = true;
  console_.host_error(messages::kNoPictureForStdout, {});
}

void Viewer::wait_step() {
  if (!options_.wait_key) return;
  // Someone looking at the picture may look at its snapshot and export too.
  finish_output();
  console_.out_line(messages::kBell);
  console_.flush();
  display_.wait_for_key();
}

}  // namespace zelv::driver

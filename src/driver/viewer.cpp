#include "driver/viewer.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include "driver/companion.hpp"
#include "driver/messages.hpp"
#include "driver/tree_walk.hpp"
#include "format/copy_picture.hpp"
#include "render/picture.hpp"
#include "render/render.hpp"

namespace zelv::driver {
namespace {

constexpr std::int16_t kWholeScreen = 0;
constexpr std::int16_t kFilled = 3;
// The slideshow's wait looks for a key this often.
constexpr auto kSlideshowPoll = std::chrono::milliseconds(5);

using screen::KeyAction;

bool jumps(KeyAction action) {
  return action == KeyAction::previous || action == KeyAction::first || action == KeyAction::last;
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
  paths_ = &paths;
  if (!reach(0)) {
    // With nothing to show, the host still keeps the screen and its messages until a key.
    hold();
    return;
  }
  for (std::optional<std::size_t> at = 0; at;) at = walk_on(*at, show_entry(entries_[*at]));
}

std::optional<std::size_t> Viewer::walk_on(std::size_t at, std::optional<KeyAction> action) {
  bool held = false;
  for (;;) {
    if (action == KeyAction::quit) return std::nullopt;
    if (action && jumps(*action)) {
      if (const auto target = jump_target(*action, at)) return target;
      // Backspace at the first stays on it: the wait goes on.
      action = held ? hold() : display_.wait_for_action();
      continue;
    }
    const bool last = !reach(at + 1);
    if (held || !(last || (holding_ && !action))) {
      if (last) return std::nullopt;
      return at + 1;
    }
    held = true;
    action = hold();
    if (!action) return std::nullopt;
    holding_ = true;
  }
}

bool Viewer::reach(std::size_t index) {
  while (entries_.size() <= index && paths_ != nullptr && paths_listed_ < paths_->size()) {
    const std::string& argument = (*paths_)[paths_listed_++];
    if (argument.empty()) continue;
    ArgumentEntries listed = list_argument(argument, options_.recursive, listings_);
    for (const std::string& directory : listed.too_deep) {
      console_.host_error(messages::kTooDeep, directory, std::to_string(kMaxTreeDepth));
    }
    if (listed.entries.empty()) {
      print_error_line(messages::kNoMatch);
      outcome_.note_no_match();
      continue;
    }
    std::move(listed.entries.begin(), listed.entries.end(), std::back_inserter(entries_));
  }
  return index < entries_.size();
}

std::optional<std::size_t> Viewer::jump_target(KeyAction action, std::size_t at) {
  std::size_t target = at;
  if (action == KeyAction::previous && at > 0) target = at - 1;
  if (action == KeyAction::first) target = 0;
  if (action == KeyAction::last) {
    while (reach(entries_.size())) {
    }
    target = entries_.size() - 1;
  }
  if (target == at) return std::nullopt;
  return target;
}

std::optional<KeyAction> Viewer::hold() {
  finish_output();
  console_.flush();
  return display_.wait_for_last_action();
}

bool Viewer::one_entry_for_stdout(const std::vector<std::string>& paths) {
  if (exports_ == nullptr || !exports_->to_stdout()) return true;
  std::size_t entries = 0;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    entries += list_argument(path, options_.recursive, listings_).entries.size();
  }
  if (entries <= 1) return true;
  output_failed_ = true;
  console_.host_error(messages::kTooManyForStdout, std::to_string(entries));
  return false;
}

std::optional<KeyAction> Viewer::show_entry(const Entry& entry) {
  const std::string& name = entry.name;
  // Entries that draw nothing poll no keys: a break must still end a long run of them.
  display_.check_break();
  ++entry_number_;
  const std::string file_path = entry.shown_prefix + name;
  display_.entry_started(file_path);
  display_.clear_screen(kWholeScreen);
  console_.out_name_line(file_path);
  const std::string& host_prefix = entry.host_prefix;
  const NameParts parts = split_name(host_prefix, name);
  base_name_ = parts.base_name;
  const ScreenKind kind = kind_from_extension(parts.extension);
  const char kind_character = kind_letter(parts.extension);
  const LoadResult load = set_palette_and_load(kind, kind_character, host_prefix + name);
  if (load.status == LoadStatus::open_failed) {
    show_usage();
    console_.err_with_name(messages::own_text(console_, messages::kCannotOpen), file_path);
  }
  bool drawn = false;
  if (load.status == LoadStatus::loaded) {
    bool header = header_ok(*buffer_, load.bytes);
    render::PictureExtent extent;
    if (!header) header = load_copy_picture(kind, load.bytes, extent);
    if (header && extent.width == 0 && load_companion(kind, host_prefix, name)) {
      export_interlaced(kind, leaf_name(name));
      drawn = draw_interlaced(kind);
    } else {
      if (header) export_picture(kind, leaf_name(name), extent);
      drawn = draw(kind, header);
    }
  }
  if (load.read_error) {
    outcome_.note_failed_entry(file_path, failure_of(load.read_error), load.read_error);
  } else if (!drawn) {
    outcome_.note_failed_entry(file_path, EntryFailure::not_a_picture);
  }
  return end_entry(leaf_name(name), drawn);
}

std::optional<KeyAction> Viewer::end_entry(const std::string& name, bool drawn) {
  picture_complete(name, drawn);
  return wait_step(drawn);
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
      return load_dump(path, buffer, kind, &entry_source_);
    }
    console_.err_with_name(messages::own_text(console_, messages::kCannotOpen), palette_name);
  }
  const LoadResult load = load_dump(path, buffer, kind, &entry_source_);
  const std::size_t supplied = load.status == LoadStatus::loaded ? load.bytes : 0;
  set_colours(palette::dump_colours(kind, buffer, supplied, options_.settings.mono_mode));
  return load;
}

void Viewer::set_colours(const palette::EntryColours& colours) {
  colours_ = colours;
  display_.set_palette(colours.display);
  if (!options_.settings.write_rgb_file) return;
  const std::string name = palette::rgb_file_name(entry_source_.beside_container(base_name_));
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
  if (!screen_seen_ && render::has_renderer(kind)) return true;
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

// A file that fails the header test may be a COPY picture of its kind: laid out in the buffer as
// the kind's dump, `extent` its part of the picture.
bool Viewer::load_copy_picture(ScreenKind kind, std::size_t file_bytes,
                               render::PictureExtent& extent) {
  ImageBuffer& buffer = *buffer_;
  if (file_bytes >= buffer.size()) return false;
  const std::span<const std::uint8_t> file(buffer.data(), file_bytes);
  const std::optional<CopyShape> shape = copy_picture_shape(kind, file);
  if (!shape) return false;
  const std::vector<std::uint8_t> copy(file.begin(), file.end());
  place_copy_picture(kind, *shape, copy, buffer);
  extent = {shape->width, shape->height};
  return true;
}

// Page 1 beside page 0 into the second buffer; true when it passes the header test. Its colours
// are page 0's: nothing of its palette is read.
bool Viewer::load_companion(ScreenKind kind, const std::string& host_prefix,
                            const std::string& name) {
  if (!render::pairs_pages(kind)) return false;
  // A name listed inside a disk image or archive has its directories before it.
  const std::size_t slash = name.rfind('/');
  const std::string inner = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string leaf = name.substr(inner.size());
  const std::string prefix = host_prefix + inner;
  const std::string directory = prefix.empty() ? std::string(".") : prefix;
  const std::optional<std::string> page1 = find_companion(directory, leaf, kind, listings_);
  if (!page1) return false;
  if (page1_ == nullptr) page1_ = std::make_unique<ImageBuffer>();
  const std::string path = prefix + *page1;
  const LoadResult load = load_dump(path, *page1_, kind, &entry_source_);
  if (load.read_error) {
    console_.host_error(messages::kCannotRead, path, files::reason_text(load.read_error));
    return false;
  }
  if (header_ok(*page1_, load.bytes)) return true;
  console_.host_error(messages::kNotAPage, path);
  return false;
}

bool Viewer::draw_interlaced(ScreenKind kind) {
  if (!screen_seen_) return true;
  display_.set_color(0);
  display_.fill_rect(kFilled, 0, 0, screen::kScreenWidth - 1, screen::kScreenHeight - 1);
  return render::render_interlaced(kind, {*buffer_, *page1_}, options_.settings, carry_, display_,
                                   colours_.msx);
}

void Viewer::export_interlaced(ScreenKind kind, const std::string& name) {
  if (exports_ == nullptr) return;
  auto file = exports_->blank();
  hosts::PngImage& image = file->image;
  submit_export(
      name, std::move(file),
      render::interlaced_picture(kind, *buffer_, *page1_, colours_.msx, image.palette, image.rows));
}

void Viewer::export_picture(ScreenKind kind, const std::string& name,
                            render::PictureExtent extent) {
  if (exports_ == nullptr || kind == ScreenKind::none) return;
  auto file = exports_->blank();
  hosts::PngImage& image = file->image;
  submit_export(
      name, std::move(file),
      render::dump_picture(kind, *buffer_, colours_.msx, image.palette, image.rows, extent));
}

void Viewer::submit_export(const std::string& name, std::unique_ptr<hosts::PngFile> file,
                           const render::PictureShape& shape) {
  hosts::PngImage& image = file->image;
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

std::optional<KeyAction> Viewer::wait_step(bool drawn) {
  if (!options_.wait_key) return drawn && options_.delay ? slideshow_wait() : std::nullopt;
  // Someone looking at the picture may look at its snapshot and export too.
  finish_output();
  console_.out_line(messages::kBell);
  console_.flush();
  return display_.wait_for_action();
}

std::optional<KeyAction> Viewer::slideshow_wait() {
  using Clock = std::chrono::steady_clock;
  finish_output();
  console_.flush();
  const auto until = Clock::now() + *options_.delay;
  for (auto now = Clock::now(); now < until; now = Clock::now()) {
    if (display_.key_waiting() != 0) return display_.wait_for_action();
    std::this_thread::sleep_for(std::min<Clock::duration>(kSlideshowPoll, until - now));
  }
  return std::nullopt;
}

}  // namespace zelv::driver

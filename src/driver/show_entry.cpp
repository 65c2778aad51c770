#include "driver/show_entry.hpp"

#include "driver/messages.hpp"
#include "format/names.hpp"

namespace zelv::driver {
namespace {

constexpr std::int16_t kWholeScreen = 0;
constexpr std::int16_t kFilled = 3;

// A run shorter than this shows no progress; a longer one redraws it this often.
constexpr auto kProgressAfter = std::chrono::seconds(1);
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

}  // namespace

EntryShow::EntryShow(const RunOptions& options, std::unique_ptr<ImageBuffer> buffer,
                     screen::Display& display, screen::Console& console,
                     output::SnapshotWriter* snapshots, output::ExportWriter* exports,
                     bool screen_seen, files::Listings& listings, EntrySource& entry_source,
                     RunOutcome& outcome)
    : options_(options),
      buffer_(std::move(buffer)),
      display_(display),
      console_(console),
      snapshots_(snapshots),
      exports_(exports),
      listings_(listings),
      entry_source_(entry_source),
      outcome_(outcome),
      screen_seen_(screen_seen) {
  if (options.contact_sheet)
    sheet_ = std::make_unique<output::ContactSheet>(*options.contact_sheet);
}

void EntryShow::print_error_line(std::string_view text) {
  console_.out_line(messages::own_text(console_, text));
}

bool EntryShow::show(const Entry& entry) {
  // Entries that draw nothing poll no keys: a break must still end a long run of them.
  display_.check_break();
  ++entry_number_;
  const std::string file_path = entry.shown_prefix + entry.name;
  display_.entry_started(file_path);
  display_.clear_screen(kWholeScreen);
  console_.out_name_line(file_path);
  const std::string path = entry.host_prefix + entry.name;
  base_name_ = split_name(path).base_name;
  path_ = path;
  const entry::EntryPicture picture =
      entry::load_entry({path, std::nullopt, ScreenKind::none}, {*buffer_, page1_}, listings_,
                        options_.settings, this);
  const entry::LoadResult& load = picture.load;
  if (load.status == entry::LoadStatus::open_failed) {
    console_.out_line(messages::own_text(console_, messages::kUsage));
    console_.err_with_name(messages::own_text(console_, messages::kCannotOpen), file_path);
  }
  // The name its outputs take: the file's own, or with --tree the path below its argument.
  const std::string name = options_.tree ? file_path.substr(entry.argument_prefix)
                                         : std::string(split_name(entry.name).leaf);
  bool drawn = false;
  if (load.status == entry::LoadStatus::loaded) {
    report_page1(picture.page1);
    if (picture.picture) {
      export_picture(picture, name);
      add_to_sheet(picture, file_path, name);
    }
    drawn = picture.paired() ? draw_interlaced(picture.kind) : draw(picture.kind, picture.picture);
  }
  shown_kind_ = drawn ? picture.kind : ScreenKind::none;
  if (drawn) shown_shape_ = render::picture_shape(picture.kind, *buffer_);
  if (load.read_error) {
    outcome_.note_failed_entry(file_path, failure_of(load.read_error), load.read_error);
  } else if (!drawn) {
    outcome_.note_failed_entry(file_path, EntryFailure::not_a_picture);
  }
  picture_complete(name, drawn);
  return drawn;
}

void EntryShow::palette_looked_up(const entry::PaletteLookup& lookup) {
  const palette::PaletteFileRead& read = lookup.read;
  if (!read.bytes) {
    console_.err_with_name(messages::own_text(console_, messages::kCannotOpen), lookup.name);
  } else if (read.error) {
    console_.host_error(messages::kCannotRead, read.path, files::reason_text(read.error));
  }
}

void EntryShow::colours_chosen(const palette::EntryColours& colours) {
  colours_ = colours;
  display_.set_palette(colours.display);
  if (!options_.settings.write_rgb_file) return;
  const std::string& name = rgb_file();
  switch (palette::write_rgb_file(name, colours.display)) {
    case palette::RgbFileResult::written:
      break;
    case palette::RgbFileResult::open_failed:
      output_failed_ = true;
      console_.err_with_name(messages::own_text(console_, messages::kCannotOpen), name);
      if (console_.own_lines_quiet()) console_.host_error(messages::kCannotWriteRgb, name);
      break;
    case palette::RgbFileResult::write_failed:
      output_failed_ = true;
      console_.err_with_name(messages::own_text(console_, messages::kCannotWrite), name);
      if (console_.own_lines_quiet()) console_.host_error(messages::kCannotWriteRgb, name);
      break;
  }
}

const std::string& EntryShow::rgb_file() {
  auto [known, fresh] = rgb_files_.try_emplace(path_);
  if (!fresh) return known->second;
  const std::string base = entry_source_.beside_container(base_name_);
  const NameParts parts = split_name(base);
  known->second = rgb_names_.claim(parts.directory, "", parts.leaf, rgb_file_name(""));
  return known->second;
}

void EntryShow::report_page1(const entry::Page1& page1) {
  switch (page1.status) {
    case entry::Page1Status::none:
    case entry::Page1Status::paired:
      break;
    case entry::Page1Status::read_failed:
      console_.host_error(messages::kCannotRead, page1.path, files::reason_text(page1.error));
      break;
    case entry::Page1Status::not_a_page:
      console_.host_error(messages::kNotAPage, page1.path);
      break;
  }
}

bool EntryShow::draw(ScreenKind kind, bool picture) {
  if (!picture) {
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

bool EntryShow::draw_interlaced(ScreenKind kind) {
  if (!screen_seen_) return true;
  display_.set_color(0);
  display_.fill_rect(kFilled, 0, 0, screen::kScreenWidth - 1, screen::kScreenHeight - 1);
  return render::render_interlaced(kind, {*buffer_, *page1_}, options_.settings, carry_, display_,
                                   colours_.msx);
}

void EntryShow::picture_complete(const std::string& name, bool drawn) {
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

void EntryShow::report_snapshot_failures() {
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

void EntryShow::export_picture(const entry::EntryPicture& picture, const std::string& name) {
  if (exports_ == nullptr || picture.kind == ScreenKind::none) return;
  auto file = exports_->blank();
  fill_export(picture, file->image);
  exports_->submit(name, std::move(file));
  report_export_failures();
}

void EntryShow::fill_export(const entry::EntryPicture& picture, output::PngImage& image) {
  const render::PictureShape shape =
      entry::entry_rows(picture, {*buffer_, page1_}, image.palette, image.rows);
  image.width = shape.width;
  image.height = shape.height;
  image.bit_depth = shape.bit_depth();
  image.type = shape.direct_colour() ? output::PngColourType::rgb : output::PngColourType::indexed;
}

void EntryShow::add_to_sheet(const entry::EntryPicture& picture, const std::string& path,
                             const std::string& name) {
  if (!sheet_ || picture.kind == ScreenKind::none || !sheet_paths_.insert(path).second) return;
  output::PngImage image;
  fill_export(picture, image);
  sheet_->add(std::move(image), name);
}

void EntryShow::write_contact_sheet() {
  if (!sheet_ || sheet_->size() == 0) return;
  const std::unique_ptr<screen::Font> font = screen::Font::open_installed();
  if (const files::IoError error = sheet_->write(font.get())) {
    output_failed_ = true;
    console_.host_error(messages::kCannotWriteOutput, sheet_->path(), files::reason_text(error));
  }
}

void EntryShow::report_export_failures() {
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

void EntryShow::finish_output() {
  if (snapshots_ != nullptr) {
    snapshots_->finish();
    report_snapshot_failures();
  }
  if (exports_ == nullptr) return;
  exports_->finish();
  report_export_failures();
}

void EntryShow::show_progress(std::size_t at, std::size_t known) {
  const bool saving =
      snapshots_ != nullptr || sheet_ || (exports_ != nullptr && !exports_->to_stdout());
  if (!saving || !console_.own_lines_quiet() || !console_.err_is_terminal()) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  if (at == 0) progress_start_ = now;
  if (now - progress_start_ < kProgressAfter || now - progress_drawn_ < kProgressEvery) return;
  progress_drawn_ = now;
  const double seconds = std::chrono::duration<double>(now - progress_start_).count();
  console_.show_status(messages::progress_line(at, known, static_cast<double>(at) / seconds));
}

// A pipe waiting for a picture must hear that none came.
void EntryShow::end_of_stdout_export() {
  if (!exports_to_stdout() || exports_->submitted() > 0) return;
  output_failed_ = true;
  console_.host_error(messages::kNoPictureForStdout, {});
}

}  // namespace zelv::driver

#include "driver/run.hpp"

#include <algorithm>
#include <new>

#include "driver/messages.hpp"
#include "screen/break_request.hpp"

namespace zelv::driver {
namespace {

// 640x400 in 16 colours.
constexpr std::int16_t kDisplayMode = 85;

bool screen_seen(const RunOptions& options, const screen::FrontEnd& front_end,
                 const output::SnapshotWriter* snapshots) {
  return front_end.shows_screen() || snapshots != nullptr || options.wait_key;
}

}  // namespace

std::unique_ptr<Run> Run::start(const RunOptions& options, screen::Console& console,
                                screen::FrontEnd& front_end, output::SnapshotWriter* snapshots,
                                output::ExportWriter* exports) {
  std::unique_ptr<ImageBuffer> buffer(new (std::nothrow) ImageBuffer{});
  if (!buffer) {
    console.out_line(messages::own_text(console, messages::kMemoryError));
    console.host_error(messages::kOutOfMemory, {});
    return nullptr;
  }
  return std::unique_ptr<Run>(
      new Run(options, console, front_end, snapshots, exports, std::move(buffer)));
}

Run::Run(const RunOptions& options, screen::Console& console, screen::FrontEnd& front_end,
         output::SnapshotWriter* snapshots, output::ExportWriter* exports,
         std::unique_ptr<ImageBuffer> buffer)
    : options_(options),
      console_(console),
      display_(front_end),
      viewer_(options, std::move(buffer), display_, console, snapshots, exports,
              screen_seen(options, front_end, snapshots)) {
  // A text screen nobody sees and no stream shows is not written: its measures cost more than
  // the export they would slow.
  if (!console_.own_lines_quiet() || screen_seen(options, front_end, snapshots)) {
    console_.set_text_screen(&display_.screen().text);
  }
  display_.set_display_mode(kDisplayMode);
}

int Run::show_all() {
  const bool any_path = std::any_of(options_.paths.begin(), options_.paths.end(),
                                    [](const std::string& p) { return !p.empty(); });
  if (!any_path) {
    console_.out_line(messages::own_text(console_, messages::kNoFileName));
    console_.host_error(messages::kNoPath, {});
    return 1;
  }
  if (!viewer_.one_entry_for_stdout(options_.paths)) return 1;
  try {
    viewer_.show_all(options_.paths);
  } catch (const screen::BreakRequested&) {
    console_.flush();
    display_.broken_off();
    throw;
  }
  viewer_.finish_output();
  viewer_.write_contact_sheet();
  viewer_.end_of_stdout_export();
  console_.flush();
  display_.finish();
  // The host may have been closed or broken off while it kept the last picture.
  display_.check_break();
  return viewer_.outcome().exit_code(viewer_.output_failed());
}

}  // namespace zelv::driver

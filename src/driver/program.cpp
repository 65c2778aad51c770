#include "driver/program.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/messages.hpp"
#include "driver/switches.hpp"
#include "driver/viewer.hpp"
#include "hosts/break_signal.hpp"
#include "hosts/front_ends.hpp"
#include "hosts/snapshot.hpp"
#include "screen/break_request.hpp"
#include "screen/console.hpp"
#include "screen/encoding.hpp"

namespace zelv::driver {
namespace {

constexpr std::int16_t kDisplayMode = 85;

bool path_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

int start_and_run(const RunOptions& options, screen::Console& console) {
  std::unique_ptr<ImageBuffer> buffer(new (std::nothrow) ImageBuffer{});
  if (!buffer) {
    console.out_line(console.own(messages::kMemoryError));
    return 1;
  }
  std::unique_ptr<hosts::SnapshotWriter> snapshots;
  if (options.snapshot_dir) {
    snapshots = std::make_unique<hosts::SnapshotWriter>(*options.snapshot_dir);
    std::string error;
    if (!snapshots->prepare(error)) {
      std::fprintf(stderr, "zelv: cannot use snapshot directory %s: %s\n",
                   options.snapshot_dir->c_str(), error.c_str());
      return 1;
    }
  }
  std::string error;
  auto front_end = hosts::make_front_end(options.display, error);
  if (!front_end) {
    std::fprintf(stderr, "zelv: %s\n", error.c_str());
    return 1;
  }
  screen::Display display(*front_end);
  console.set_text_screen(&display.screen().text);
  display.set_display_mode(kDisplayMode);
  const bool any_path = std::any_of(options.paths.begin(), options.paths.end(),
                                    [](const std::string& p) { return !p.empty(); });
  if (!any_path) {
    console.out_line(console.own(messages::kNoFileName));
    return 1;
  }
  Viewer viewer(options, std::move(buffer), display, console, snapshots.get());
  try {
    viewer.show_all(options.paths);
  } catch (const screen::BreakRequested&) {
    console.flush();
    display.front_end().broken_off(display.screen());
    throw;
  }
  viewer.finish_snapshots();
  console.flush();
  display.front_end().finish(display.screen());
  return viewer.snapshot_failed() ? 1 : 0;
}

}  // namespace

int run_program(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  screen::Console console(nullptr, screen::locale_is_shift_jis());
  const ParsedArguments parsed = parse_arguments(arguments, path_exists);
  switch (parsed.outcome) {
    case ArgumentsOutcome::usage:
      console.out_own_lines(messages::kUsage);
      return 0;
    case ArgumentsOutcome::long_usage:
      console.out_own_lines(messages::kUsage);
      console.out_own_lines(messages::kLongOptions);
      return 0;
    case ArgumentsOutcome::version:
      console.out_line(std::string(messages::kProgram) + " " + ZELV_VERSION);
      return 0;
    case ArgumentsOutcome::bad_switch:
      console.out(messages::with_name(console.own(messages::kBadSwitch), parsed.bad_switch));
      return 1;
    case ArgumentsOutcome::run:
      break;
  }
  hosts::install_break_handlers();
  try {
    return start_and_run(parsed.options, console);
  } catch (const screen::BreakRequested& stop) {
    console.flush();
    return stop.exit_code;
  }
}

}  // namespace zelv::driver

#include "driver/program.hpp"

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/messages.hpp"
#include "driver/run.hpp"
#include "driver/switches.hpp"
#include "files/file_io.hpp"
#include "hosts/break_signal.hpp"
#include "hosts/front_ends.hpp"
#include "hosts/snapshot.hpp"
#include "screen/break_request.hpp"
#include "screen/console.hpp"
#include "screen/encoding.hpp"

namespace zelv::driver {
namespace {

bool path_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

void print_host_error(std::string_view text, std::string_view first, std::string_view second) {
  std::fputs(messages::with_names(text, first, second).c_str(), stderr);
}

// Output that did not all reach standard output is a failure, whatever else went well.
int finished(screen::Console& console, int exit_code) {
  console.flush();
  if (console.out_error() == 0) return exit_code;
  std::fputs(
      messages::with_name(messages::kCannotWriteStdout, std::strerror(console.out_error())).c_str(),
      stderr);
  return 1;
}

int start_and_run(const RunOptions& options, screen::Console& console) {
  std::unique_ptr<hosts::SnapshotWriter> snapshots;
  if (options.snapshot_dir) {
    snapshots = std::make_unique<hosts::SnapshotWriter>(*options.snapshot_dir);
    std::string error;
    if (!snapshots->prepare(error)) {
      print_host_error(messages::kCannotUseSnapshotDir, *options.snapshot_dir, error);
      return 1;
    }
  }
  std::string error;
  auto front_end = hosts::make_front_end(options.display, error);
  if (!front_end) {
    std::fputs(messages::with_name(messages::kFrontEndFailed, error).c_str(), stderr);
    return 1;
  }
  const auto run = Run::start(options, console, *front_end, snapshots.get());
  return run ? run->show_all() : 1;
}

}  // namespace

int run_program(int argc, char** argv) {
  files::open_missing_standard_descriptors();
  // A file-size limit then fails the write that reaches it instead of ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  screen::Console console(nullptr, screen::locale_is_shift_jis());
  const ParsedArguments parsed = parse_arguments(arguments, path_exists);
  switch (parsed.outcome) {
    case ArgumentsOutcome::usage:
      console.out_own_lines(messages::kUsage);
      return finished(console, 0);
    case ArgumentsOutcome::long_usage:
      console.out_own_lines(messages::kUsage);
      console.out_own_lines(messages::kLongOptions);
      return finished(console, 0);
    case ArgumentsOutcome::version:
      console.out_line(std::string(messages::kProgram) + " " + ZELV_VERSION);
      return finished(console, 0);
    case ArgumentsOutcome::bad_switch:
      console.out(messages::with_name(console.own(messages::kBadSwitch), parsed.bad_switch));
      return finished(console, 1);
    case ArgumentsOutcome::run:
      break;
  }
  hosts::install_break_handlers();
  try {
    return finished(console, start_and_run(parsed.options, console));
  } catch (const screen::BreakRequested& stop) {
    return finished(console, stop.exit_code);
  } catch (const std::bad_alloc&) {
    console.flush();
    std::fputs(messages::kOutOfMemory.data(), stderr);
    return 1;
  }
}

}  // namespace zelv::driver

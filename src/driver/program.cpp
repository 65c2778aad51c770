#include "driver/program.hpp"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/help.hpp"
#include "driver/language.hpp"
#include "driver/messages.hpp"
#include "driver/run.hpp"
#include "driver/switches.hpp"
#include "files/file_io.hpp"
#include "hosts/break_signal.hpp"
#include "hosts/front_ends.hpp"
#include "hosts/stdin_keys.hpp"
#include "hosts/terminal_choice.hpp"
#include "output/export.hpp"
#include "output/snapshot.hpp"
#include "screen/break_request.hpp"
#include "screen/console.hpp"
#include "screen/encoding.hpp"

namespace zelv::driver {
namespace {

bool path_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Output that did not all reach standard output or standard error is a failure, whatever else
// went well; but a write that a break signal broke off or left out (a reader that stopped
// reading, then `kill`) is the break's, and the run ends as the signal asks.
int finished(screen::Console& console, int exit_code) {
  console.clear_status();
  console.flush();
  if (const int code = screen::requested_break(); code != 0 && console.interrupted()) {
    return code;
  }
  if (console.out_error() != 0) {
    console.host_error(messages::kCannotWriteStdout, std::strerror(console.out_error()));
    console.flush();
  }
  return console.out_error() != 0 || console.err_failed() ? 1 : exit_code;
}

int start_and_run(const RunOptions& options, screen::Console& console, bool stdout_closed) {
  // Every writer's names, so that no output of the run replaces another.
  output::OutputNames names;
  std::unique_ptr<output::PngFileWriter> png_files;
  std::unique_ptr<output::SnapshotWriter> snapshots;
  if (options.snapshot_dir) {
    png_files = std::make_unique<output::PngFileWriter>();
    snapshots = std::make_unique<output::SnapshotWriter>(*options.snapshot_dir, *png_files, names);
    if (const files::IoError error = snapshots->prepare()) {
      console.host_error(messages::kCannotUseSnapshotDir, *options.snapshot_dir,
                         files::reason_text(error));
      return 1;
    }
  }
  std::unique_ptr<output::ExportWriter> exports;
  if (options.export_target) {
    exports =
        std::make_unique<output::ExportWriter>(*options.export_target, png_files.get(), names);
    exports->set_stdout_closed(stdout_closed);
    exports->set_fit(options.fit_size);
    const output::ExportTargetCheck target = exports->prepare();
    if (target.status == output::ExportTargetStatus::stdout_is_terminal) {
      console.host_error(messages::kCannotExportToStdout, messages::kStdoutIsTerminal);
      return 1;
    }
    if (target.status == output::ExportTargetStatus::directory_failed) {
      console.host_error(messages::kCannotUseExportDir, *options.export_target,
                         files::reason_text(target.error));
      return 1;
    }
  }
  // The waits must be answerable from the terminal when standard input was given to a pipe.
  const hosts::FrontEndSettings settings{.terminal = options.terminal,
                                         .keys = options.wait_key
                                                     ? hosts::KeySource::terminal_when_redirected
                                                     : hosts::KeySource::standard_input,
                                         .square_pixels = options.square_pixels};
  // Pictures being saved are shown only where a display was named: a script run on a desktop
  // must not wait on a window.
  const bool saving = options.snapshot_dir || options.export_target || options.contact_sheet;
  const hosts::FrontEndChoice made = hosts::make_front_end(
      saving && options.display == hosts::DisplayChoice::automatic ? hosts::DisplayChoice::none
                                                                   : options.display,
      settings);
  for (const std::string& why : made.passed_over) {
    console.host_error(messages::kFrontEndFailed, why);
  }
  if (!made.front_end) {
    console.host_error(messages::kFrontEndFailed, made.error);
    return 1;
  }
  // Pictures neither shown nor saved deserve a word about how to keep them.
  if (made.shows_nothing && !saving) {
    console.host_error(messages::kNothingShown, {});
  }
  auto& front_end = made.front_end;
  if (!options.verbose && !front_end->shows_screen()) console.keep_own_lines_off_streams();
  const auto run = Run::start(options, console, *front_end, snapshots.get(), exports.get());
  return run ? run->show_all() : 1;
}

}  // namespace

int run_program(int argc, char** argv) {
  const bool stdout_closed = fcntl(STDOUT_FILENO, F_GETFD) == -1;
  files::open_missing_standard_descriptors();
  take_message_locale();
  // A file-size limit then fails the write that reaches it instead of ending the run.
  (void)std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ParsedArguments parsed = parse_arguments(arguments, path_exists);
  // With the picture on standard output, every text goes to standard error, whatever ended the
  // reading of the arguments.
  const bool picture_to_stdout =
      parsed.options.export_target == output::ExportWriter::kStandardOutput;
  screen::Console console(nullptr, screen::locale_is_shift_jis(),
                          picture_to_stdout ? stderr : stdout, stderr);
  if (stdout_closed && !picture_to_stdout) console.mark_out_closed();
  switch (parsed.outcome) {
    case ArgumentsOutcome::usage:
      console.out_line(messages::own_text(console, messages::kUsage));
      return finished(console, 0);
    case ArgumentsOutcome::long_usage:
      for (const std::string& line : help_lines()) console.out_line(line);
      return finished(console, 0);
    case ArgumentsOutcome::version:
      console.out_line(std::string(messages::kProgram) + " " + ZELV_VERSION);
      console.out_line("Licence: MIT");
      // SDL2 and chafa are the modules' libraries, named as this build found them. The name
      // and version of libdeflate stay apart in the binary: together they read as an embedded
      // zlib to the Debian package checker.
      console.out_line(std::string("Built with libdeflate ") + LIBDEFLATE_VERSION_STRING +
                       ", SDL2 " ZELV_SDL2_VERSION " (window), chafa " ZELV_CHAFA_VERSION
                       " (terminal)");
      return finished(console, 0);
    case ArgumentsOutcome::bad_switch:
      // The standard error line names it once: the program's own line stays where a screen
      // would show it.
      if (parsed.options.verbose || (!picture_to_stdout && !shows_no_screen(parsed.options))) {
        console.out_with_name(messages::own_text(console, messages::kBadSwitch), parsed.bad_switch);
      }
      console.host_error(messages::kBadArgument, parsed.bad_switch, parsed.bad_why);
      return finished(console, 1);
    case ArgumentsOutcome::run:
      break;
  }
  hosts::install_break_handlers();
  try {
    return finished(console, start_and_run(parsed.options, console, stdout_closed));
  } catch (const screen::BreakRequested& stop) {
    return finished(console, stop.exit_code);
  } catch (const std::bad_alloc&) {
    console.host_error(messages::kOutOfMemory, {});
    return finished(console, 1);
  }
}

}  // namespace zelv::driver

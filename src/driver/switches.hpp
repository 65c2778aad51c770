#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/settings.hpp"
#include "hosts/front_ends.hpp"
#include "hosts/terminal_choice.hpp"

namespace zelv::driver {

// Everything the command line sets for a run.
struct RunOptions {
  ViewSettings settings;
  bool wait_key = false;
  std::vector<std::string> paths;  // in the order given; empty ones are kept and skipped later
  hosts::DisplayChoice display = hosts::DisplayChoice::automatic;
  hosts::TerminalChoice terminal = hosts::TerminalChoice::automatic;
  std::optional<std::string> snapshot_dir;
  std::optional<std::string> export_target;        // a directory, or "-" for standard output
  int fit_size = 0;                                // exports scaled down to fit; 0: as they are
  std::optional<std::string> contact_sheet;        // one PNG of every picture's thumbnail
  std::optional<std::chrono::microseconds> delay;  // the slideshow's wait after each picture
  bool square_pixels = false;                      // the host shows 640x400 as it is, not at 4:3
  bool recursive = false;  // a directory argument brings the directories below it
  bool tree = false;       // exports and snapshots keep the folders below their argument
  bool verbose = false;    // the program's own lines on the streams also where no screen is
  bool folder = false;     // the one file given brings the other pictures of its folder
};

enum class ArgumentsOutcome { run, usage, long_usage, version, bad_switch };

struct ParsedArguments {
  ArgumentsOutcome outcome = ArgumentsOutcome::run;
  RunOptions options;
  std::string bad_switch;    // the whole argument, for the message
  std::string_view bad_why;  // what is wrong with it, for the host's line
};

// One line of --help: `value` follows a long option's name (a placeholder in capitals, or the
// value itself); the text is wrapped to the help's width.
struct SwitchHelp {
  std::string_view value;
  std::string_view text;
};

// One row per switch and option: the parser reads the rows, --help lists them in their order,
// and the manual page and the completions are checked against them.
struct ShortSwitch {
  std::string_view letters;  // in lower case; any of them, in either case, is the switch
  std::string_view text;
  ArgumentsOutcome (*apply)(RunOptions& options);
};
struct LongOption {
  std::string_view name;  // ending in "=" when it takes a value
  std::array<SwitchHelp, 2> help;
  // nullopt for a value it does not take
  std::optional<ArgumentsOutcome> (*apply)(std::string_view value, RunOptions& options);
  std::string_view refused = {};  // why a value it does not take is wrong
};

std::span<const ShortSwitch> short_switches();
std::span<const LongOption> long_options();

using PathExists = std::function<bool(const std::string&)>;

// A leading "-" always makes a switch; a leading "/" only when the argument is no path:
// it holds no other "/" and names nothing that exists.
bool is_switch(const std::string& argument, const PathExists& exists);

// A run the options show no screen for, unless the front end made says otherwise.
bool shows_no_screen(const RunOptions& options);

// Goes through the arguments from first to last; the first help or bad switch decides the
// outcome, and the arguments behind it only tell where its text goes (--export=-, --verbose).
ParsedArguments parse_arguments(std::span<const std::string> arguments, const PathExists& exists);

}  // namespace zelv::driver

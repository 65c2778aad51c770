#include "driver/switches.hpp"

#include <cstdint>
#include <utility>

#include "driver/option_values.hpp"

namespace zelv::driver {
namespace {

constexpr auto kRun = ArgumentsOutcome::run;

// The program's own switches: only the second character counts.
constexpr auto kShortSwitches = std::to_array<ShortSwitch>({
    {"d", "SCREEN 8/12 by carried error instead of ordered dither",
     [](RunOptions& o) {
       o.settings.error_carry = true;
       return kRun;
     }},
    {"m", "SCREEN 8/12 in plain grey",
     [](RunOptions& o) {
       o.settings.mono_mode = MonoMode::plain_grey;
       return kRun;
     }},
    {"n", "SCREEN 8/12 in dithered grey",
     [](RunOptions& o) {
       o.settings.mono_mode = MonoMode::dithered_grey;
       return kRun;
     }},
    {"f", "no level curve for SCREEN 8/12 colours",
     [](RunOptions& o) {
       o.settings.use_level_curve = false;
       return kRun;
     }},
    {"x", "no horizontal dot-ratio correction",
     [](RunOptions& o) {
       o.settings.fix_x_ratio = false;
       return kRun;
     }},
    {"y", "no vertical dot-ratio correction",
     [](RunOptions& o) {
       o.settings.fix_y_ratio = false;
       return kRun;
     }},
    {"p", "no dot-ratio correction at all",
     [](RunOptions& o) {
       o.settings.fix_x_ratio = o.settings.fix_y_ratio = false;
       return kRun;
     }},
    {"r", "write the 16 colours set for each picture to NAME.rgb",
     [](RunOptions& o) {
       o.settings.write_rgb_file = true;
       return kRun;
     }},
    {"k", "ring and wait for a key after each file",
     [](RunOptions& o) {
       o.wait_key = true;
       return kRun;
     }},
    {"h?", "the program's own usage text, in the user's language",
     [](RunOptions&) { return ArgumentsOutcome::usage; }},
});

// The host's long options.
constexpr auto kLongOptions = std::to_array<LongOption>({
    {"--delay=",
     {{{"SECONDS",
        "a slideshow: wait SECONDS (such as 3 or 0.5) after each picture, then go on; "
        "a key acts at once; /k waits instead"}}},
     &option_values::delay,
     "SECONDS is a number above 0, at most 86400"},
    {"--recursive",
     {{{"", "a directory brings the directories below it too (64 levels)"}}},
     [](std::string_view, RunOptions& o) -> std::optional<ArgumentsOutcome> {
       o.recursive = true;
       return ArgumentsOutcome::run;
     }},
    {"--folder",
     {{{"", "one file given brings the other pictures of its folder after it, in name order"}}},
     [](std::string_view, RunOptions& o) -> std::optional<ArgumentsOutcome> {
       o.folder = true;
       return ArgumentsOutcome::run;
     }},
    {"--square-pixels",
     {{{"",
        "show the screen's 640x400 with square pixels, as the snapshots are, not at the "
        "PC-98 monitor's 4:3"}}},
     [](std::string_view, RunOptions& o) -> std::optional<ArgumentsOutcome> {
       o.square_pixels = true;
       return ArgumentsOutcome::run;
     }},
    {"--display=",
     {{{"MODE",
        "auto (the default): a window on a desktop, else the terminal, else none; with "
        "--snapshot or --export none; or window, terminal, none"}}},
     &option_values::display,
     "MODE is auto, window, terminal or none"},
    {"--terminal=",
     {{{"FORM",
        "how the terminal shows pictures: kitty, sixel, iterm, symbols, or auto (the "
        "default: the environment, else ask)"}}},
     &option_values::terminal,
     "FORM is kitty, sixel, iterm, symbols or auto"},
    {"--snapshot=",
     {{{"DIR", "write each screen as DIR/NNNN-FILE.png, FILE the file's name"}}},
     &option_values::snapshot,
     "DIR is missing"},
    {"--export=",
     {{{"DIR",
        "write each picture as DIR/FILE.png in the MSX's own colours; a later file of the "
        "same name gives DIR/FILE~2.png"},
       {"-", "write the one selected picture to standard output as PNG"}}},
     &option_values::export_to,
     "DIR is missing"},
    {"--fit=",
     {{{"SIZE", "scale exported pictures down to fit SIZE x SIZE, aspect kept"}}},
     &option_values::fit,
     "SIZE is 1 to 4096"},
    {"--contact-sheet=",
     {{{"FILE",
        "write every picture as a thumbnail with its name into one grid, the PNG FILE; those "
        "that cannot be shown are left out"}}},
     &option_values::contact_sheet,
     "FILE is missing"},
    {"--sprites",
     {{{"", "draw the sprites a dump's tables hold into exported pictures, 16x16 unmagnified"}}},
     [](std::string_view, RunOptions& o) -> std::optional<ArgumentsOutcome> {
       o.settings.sprites = SpriteSize::size16;
       return ArgumentsOutcome::run;
     }},
    {"--sprites=",
     {{{"SIZE", "the same, sprites of SIZE: 8 or 16 dots square, or 8x2 or 16x2 magnified"}}},
     &option_values::sprite_size,
     "SIZE is 8, 8x2, 16 or 16x2"},
    {"--palette=",
     {{{"msx1",
        "SCREEN 2 and 3 without a palette table in the MSX1's colours (the TMS9918A's), "
        "colour 0 black"},
       {"msx2", "the MSX2's power-on colours for them (the default)"}}},
     &option_values::msx1_palette,
     "the palette is msx1 or msx2"},
    {"--tree",
     {{{"",
        "write exports and snapshots into the folders (disk images and archives among them) "
        "of each file below its PATH: DIR/SUB/FILE.png"}}},
     [](std::string_view, RunOptions& o) -> std::optional<ArgumentsOutcome> {
       o.tree = true;
       return ArgumentsOutcome::run;
     }},
    {"--verbose",
     {{{"", "print the file names and the program's messages also where no screen shows them"}}},
     [](std::string_view, RunOptions& o) -> std::optional<ArgumentsOutcome> {
       o.verbose = true;
       return ArgumentsOutcome::run;
     }},
    {"--help",
     {{{"", "show this text"}}},
     [](std::string_view, RunOptions&) -> std::optional<ArgumentsOutcome> {
       return ArgumentsOutcome::long_usage;
     }},
    {"--version",
     {{{"", "show the version and the libraries zelv was built with"}}},
     [](std::string_view, RunOptions&) -> std::optional<ArgumentsOutcome> {
       return ArgumentsOutcome::version;
     }},
});

constexpr char lower_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The switch of its second character; nullopt for one that is none of them.
std::optional<ArgumentsOutcome> apply_short_switch(char letter, RunOptions& options) {
  for (const ShortSwitch& row : kShortSwitches) {
    if (row.letters.find(lower_case(letter)) != std::string_view::npos) return row.apply(options);
  }
  return std::nullopt;
}

constexpr std::string_view kNotAnOption = "not an option";
constexpr std::string_view kNotASwitch = "not a switch";

struct Applied {
  std::optional<ArgumentsOutcome> outcome;  // nullopt: refused
  std::string_view why;
};

Applied apply_long_option(std::string_view argument, RunOptions& options) {
  for (const LongOption& row : kLongOptions) {
    if (row.name.ends_with('=') ? argument.starts_with(row.name) : argument == row.name) {
      return {row.apply(argument.substr(row.name.size()), options), row.refused};
    }
  }
  return {std::nullopt, kNotAnOption};
}

}  // namespace

std::span<const ShortSwitch> short_switches() { return kShortSwitches; }
std::span<const LongOption> long_options() { return kLongOptions; }

bool is_switch(const std::string& argument, const PathExists& exists) {
  if (argument.empty()) return false;
  if (argument[0] == '-') return true;
  if (argument[0] != '/') return false;
  return argument.find('/', 1) == std::string::npos && !exists(argument);
}

bool shows_no_screen(const RunOptions& options) {
  if (options.display == hosts::DisplayChoice::none) return true;
  const bool saving = options.snapshot_dir || options.export_target || options.contact_sheet;
  return saving && options.display == hosts::DisplayChoice::automatic;
}

ParsedArguments parse_arguments(std::span<const std::string> arguments, const PathExists& exists) {
  ParsedArguments parsed;
  bool decided = false;
  for (const std::string& argument : arguments) {
    if (!is_switch(argument, exists)) {
      parsed.options.paths.push_back(argument);
      continue;
    }
    Applied applied{std::nullopt, kNotASwitch};
    if (argument.starts_with("--")) {
      applied = apply_long_option(argument, parsed.options);
    } else {
      const char letter = argument.size() > 1 ? argument[1] : '\0';
      applied.outcome = apply_short_switch(letter, parsed.options);
    }
    if (decided || applied.outcome == ArgumentsOutcome::run) continue;
    decided = true;
    parsed.outcome = applied.outcome.value_or(ArgumentsOutcome::bad_switch);
    if (parsed.outcome == ArgumentsOutcome::bad_switch) {
      parsed.bad_switch = argument;
      parsed.bad_why = applied.why;
    }
  }
  // Several files given are those files.
  if (parsed.options.paths.size() != 1) parsed.options.folder = false;
  return parsed;
}

}  // namespace zelv::driver

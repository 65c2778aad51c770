#include "driver/switches.hpp"

#include <cstdint>

#include "output/fit.hpp"

namespace zelv::driver {
namespace {

// A day: a longer wait is a typing mistake rather than a slideshow.
constexpr std::int64_t kMaxDelaySeconds = 86400;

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

// Decimal digits only, 1 to output::kMaxFitSize.
std::optional<int> fit_size(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int size = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    size = size * 10 + (c - '0');
  }
  if (size < 1 || size > output::kMaxFitSize) return std::nullopt;
  return size;
}

// SECONDS as digits with an optional decimal fraction, above 0; kept to the microsecond, a
// shorter fraction rounded up.
std::optional<std::chrono::microseconds> delay_of(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
  if ((whole.empty() && fraction.empty()) || whole.size() > 6) return std::nullopt;
  std::int64_t micros = 0;
  for (const char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    micros = micros * 10 + (c - '0');
  }
  bool rest = false;
  std::int64_t scale = 100000;
  micros *= 1000000;
  for (const char c : fraction) {
    if (c < '0' || c > '9') return std::nullopt;
    if (scale == 0) {
      rest = rest || c != '0';
      continue;
    }
    micros += (c - '0') * scale;
    scale /= 10;
  }
  if (rest) ++micros;
  if (micros <= 0 || micros > kMaxDelaySeconds * 1000000) return std::nullopt;
  return std::chrono::microseconds(micros);
}

std::optional<ArgumentsOutcome> display(std::string_view value, RunOptions& options) {
  const auto choice = hosts::parse_display_choice(value);
  if (!choice) return std::nullopt;
  options.display = *choice;
  return ArgumentsOutcome::run;
}

std::optional<ArgumentsOutcome> terminal(std::string_view value, RunOptions& options) {
  const auto choice = hosts::parse_terminal_choice(value);
  if (!choice) return std::nullopt;
  options.terminal = *choice;
  return ArgumentsOutcome::run;
}

std::optional<ArgumentsOutcome> snapshot(std::string_view value, RunOptions& options) {
  if (value.empty()) return std::nullopt;
  options.snapshot_dir = std::string(value);
  return ArgumentsOutcome::run;
}

std::optional<ArgumentsOutcome> export_to(std::string_view value, RunOptions& options) {
  if (value.empty()) return std::nullopt;
  options.export_target = std::string(value);
  return ArgumentsOutcome::run;
}

std::optional<ArgumentsOutcome> delay(std::string_view value, RunOptions& options) {
  options.delay = delay_of(value);
  if (!options.delay) return std::nullopt;
  return ArgumentsOutcome::run;
}

std::optional<ArgumentsOutcome> fit(std::string_view value, RunOptions& options) {
  const auto size = fit_size(value);
  if (!size) return std::nullopt;
  options.fit_size = *size;
  return ArgumentsOutcome::run;
}

// The host's long options.
constexpr auto kLongOptions = std::to_array<LongOption>({
    {"--delay=",
     {{{"SECONDS",
        "a slideshow: wait SECONDS (such as 3 or 0.5) after each picture, then go on; "
        "a key acts at once; /k waits instead"}}},
     &delay},
    {"--recursive",
     {{{"", "a directory brings the directories below it too (64 levels)"}}},
     [](std::string_view, RunOptions& o) -> std::optional<ArgumentsOutcome> {
       o.recursive = true;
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
     &display},
    {"--terminal=",
     {{{"FORM",
        "how the terminal shows pictures: kitty, sixel, iterm, symbols, or auto (the "
        "default: the environment, else ask)"}}},
     &terminal},
    {"--snapshot=",
     {{{"DIR", "write each screen as DIR/NNNN-FILE.png, FILE the file's name"}}},
     &snapshot},
    {"--export=",
     {{{"DIR",
        "write each picture as DIR/FILE.png in the MSX's own colours; a later file of the "
        "same name gives DIR/FILE~2.png"},
       {"-", "write the one selected picture to standard output as PNG"}}},
     &export_to},
    {"--fit=", {{{"SIZE", "scale exported pictures down to fit SIZE x SIZE, aspect kept"}}}, &fit},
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

// nullopt for an argument that is none of the options, or a value one does not take.
std::optional<ArgumentsOutcome> apply_long_option(std::string_view argument, RunOptions& options) {
  for (const LongOption& row : kLongOptions) {
    if (row.name.ends_with('=') ? argument.starts_with(row.name) : argument == row.name) {
      return row.apply(argument.substr(row.name.size()), options);
    }
  }
  return std::nullopt;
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

ParsedArguments parse_arguments(std::span<const std::string> arguments, const PathExists& exists) {
  ParsedArguments parsed;
  for (const std::string& argument : arguments) {
    if (!is_switch(argument, exists)) {
      parsed.options.paths.push_back(argument);
      continue;
    }
    if (argument.starts_with("--")) {
      const auto outcome = apply_long_option(argument, parsed.options);
      if (outcome == ArgumentsOutcome::run) continue;
      parsed.outcome = outcome.value_or(ArgumentsOutcome::bad_switch);
    } else {
      const char letter = argument.size() > 1 ? argument[1] : '\0';
      const auto outcome = apply_short_switch(letter, parsed.options);
      if (outcome == ArgumentsOutcome::run) continue;
      parsed.outcome = outcome.value_or(ArgumentsOutcome::bad_switch);
    }
    if (parsed.outcome == ArgumentsOutcome::bad_switch) parsed.bad_switch = argument;
    return parsed;
  }
  return parsed;
}

}  // namespace zelv::driver

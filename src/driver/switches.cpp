#include "driver/switches.hpp"

#include <cstdint>

#include "hosts/fit.hpp"

namespace zelv::driver {
namespace {

enum class SwitchResult { applied, usage, bad };

constexpr std::string_view kDisplayOption = "--display=";
constexpr std::string_view kSnapshotOption = "--snapshot=";
constexpr std::string_view kExportOption = "--export=";
constexpr std::string_view kTerminalOption = "--terminal=";
constexpr std::string_view kFitOption = "--fit=";
constexpr std::string_view kDelayOption = "--delay=";
// A day: a longer wait is a typing mistake rather than a slideshow.
constexpr std::int64_t kMaxDelaySeconds = 86400;

// The program's own switches: only the second character counts.
SwitchResult apply_short_switch(char letter, RunOptions& options) {
  ViewSettings& s = options.settings;
  switch (letter) {
    case '?':
    case 'h':
    case 'H':
      return SwitchResult::usage;
    case 'd':
    case 'D':
      s.error_carry = true;
      break;
    case 'f':
    case 'F':
      s.use_level_curve = false;
      break;
    case 'k':
    case 'K':
      options.wait_key = true;
      break;
    case 'm':
    case 'M':
      s.mono_mode = MonoMode::plain_grey;
      break;
    case 'n':
    case 'N':
      s.mono_mode = MonoMode::dithered_grey;
      break;
    case 'p':
    case 'P':
      s.fix_x_ratio = false;
      s.fix_y_ratio = false;
      break;
    case 'r':
    case 'R':
      s.write_rgb_file = true;
      break;
    case 'x':
    case 'X':
      s.fix_x_ratio = false;
      break;
    case 'y':
    case 'Y':
      s.fix_y_ratio = false;
      break;
    default:
      return SwitchResult::bad;
  }
  return SwitchResult::applied;
}

// Decimal digits only, 1 to hosts::kMaxFitSize.
std::optional<int> fit_size(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int size = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    size = size * 10 + (c - '0');
  }
  if (size < 1 || size > hosts::kMaxFitSize) return std::nullopt;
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

// The host's long options; nullopt for one that is none of them.
std::optional<ArgumentsOutcome> apply_long_option(std::string_view argument, RunOptions& options) {
  if (argument == "--help") return ArgumentsOutcome::long_usage;
  if (argument == "--version") return ArgumentsOutcome::version;
  if (argument.starts_with(kDisplayOption)) {
    const auto choice = hosts::parse_display_choice(argument.substr(kDisplayOption.size()));
    if (!choice) return std::nullopt;
    options.display = *choice;
    return ArgumentsOutcome::run;
  }
  if (argument.starts_with(kTerminalOption)) {
    const auto choice = hosts::parse_terminal_choice(argument.substr(kTerminalOption.size()));
    if (!choice) return std::nullopt;
    options.terminal = *choice;
    return ArgumentsOutcome::run;
  }
  if (argument.starts_with(kSnapshotOption) && argument.size() > kSnapshotOption.size()) {
    options.snapshot_dir = std::string(argument.substr(kSnapshotOption.size()));
    return ArgumentsOutcome::run;
  }
  if (argument.starts_with(kExportOption) && argument.size() > kExportOption.size()) {
    options.export_target = std::string(argument.substr(kExportOption.size()));
    return ArgumentsOutcome::run;
  }
  if (argument == "--recursive") {
    options.recursive = true;
    return ArgumentsOutcome::run;
  }
  if (argument.starts_with(kDelayOption)) {
    options.delay = delay_of(argument.substr(kDelayOption.size()));
    if (!options.delay) return std::nullopt;
    return ArgumentsOutcome::run;
  }
  if (argument.starts_with(kFitOption)) {
    const auto size = fit_size(argument.substr(kFitOption.size()));
    if (!size) return std::nullopt;
    options.fit_size = *size;
    return ArgumentsOutcome::run;
  }
  return std::nullopt;
}

}  // namespace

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
      const SwitchResult result = apply_short_switch(letter, parsed.options);
      if (result == SwitchResult::applied) continue;
      parsed.outcome =
          result == SwitchResult::usage ? ArgumentsOutcome::usage : ArgumentsOutcome::bad_switch;
    }
    if (parsed.outcome == ArgumentsOutcome::bad_switch) parsed.bad_switch = argument;
    return parsed;
  }
  return parsed;
}

}  // namespace zelv::driver

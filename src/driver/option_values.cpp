#include "driver/option_values.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <utility>

#include "output/fit.hpp"

namespace zelv::driver::option_values {
namespace {

// A day: a longer wait is a typing mistake rather than a slideshow.
constexpr std::int64_t kMaxDelaySeconds = 86400;
static_assert(kMaxDelaySeconds == 86400 && output::kMaxFitSize == 4096,
              "the options' refusals name the bounds");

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

}  // namespace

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

std::optional<ArgumentsOutcome> contact_sheet(std::string_view value, RunOptions& options) {
  if (value.empty()) return std::nullopt;
  options.contact_sheet = std::string(value);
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

std::optional<ArgumentsOutcome> msx1_palette(std::string_view value, RunOptions& options) {
  if (value == "msx1") {
    options.settings.msx1_palette = Msx1Palette::msx1;
  } else if (value == "msx2") {
    options.settings.msx1_palette = Msx1Palette::msx2;
  } else {
    return std::nullopt;
  }
  return ArgumentsOutcome::run;
}

std::optional<ArgumentsOutcome> sprite_size(std::string_view value, RunOptions& options) {
  constexpr auto kSizes = std::to_array<std::pair<std::string_view, SpriteSize>>({
      {"8", SpriteSize::size8},
      {"8x2", SpriteSize::size8_magnified},
      {"16", SpriteSize::size16},
      {"16x2", SpriteSize::size16_magnified},
  });
  for (const auto& [name, size] : kSizes) {
    if (value == name) {
      options.settings.sprites = size;
      return ArgumentsOutcome::run;
    }
  }
  return std::nullopt;
}

}  // namespace zelv::driver::option_values

#pragma once

#include <optional>
#include <string_view>

#include "driver/switches.hpp"

// What each long option's value sets: nullopt for a value the option does not take.
namespace zelv::driver::option_values {

std::optional<ArgumentsOutcome> display(std::string_view value, RunOptions& options);
std::optional<ArgumentsOutcome> terminal(std::string_view value, RunOptions& options);
std::optional<ArgumentsOutcome> snapshot(std::string_view value, RunOptions& options);
std::optional<ArgumentsOutcome> export_to(std::string_view value, RunOptions& options);
std::optional<ArgumentsOutcome> contact_sheet(std::string_view value, RunOptions& options);
std::optional<ArgumentsOutcome> delay(std::string_view value, RunOptions& options);
std::optional<ArgumentsOutcome> fit(std::string_view value, RunOptions& options);
std::optional<ArgumentsOutcome> msx1_palette(std::string_view value, RunOptions& options);
std::optional<ArgumentsOutcome> sprite_size(std::string_view value, RunOptions& options);

}  // namespace zelv::driver::option_values

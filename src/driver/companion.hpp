#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/directory_listing.hpp"
#include "format/kinds.hpp"

// Page 1 of an interlaced picture lies beside page 0: NAME.Sk1 for NAME.Sk0, NAME.S1k for
// NAME.SCk, k the kind's letter.
namespace zelv::driver {

// The name page 1 would have beside `name` (page 0, a listed name), or empty.
std::string page1_name(std::string_view name, ScreenKind kind);

// The listed file of that name in `directory` ("." for the current one), without regard to case,
// the exact name first; from the run's `listings`, so a run without companions reads nothing more.
// Only a regular file (or a link that leads nowhere, to be reported) is a companion.
std::optional<std::string> find_companion(const std::string& directory, std::string_view name,
                                          ScreenKind kind, files::Listings& listings);

}  // namespace zelv::driver

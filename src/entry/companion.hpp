#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/directory_listing.hpp"
#include "format/kinds.hpp"

namespace zelv::entry {

// The listed file named as page 1 of `name` in `directory` ("." for the current one), without
// regard to case, the exact name first; from the run's `listings`, so a run without companions
// reads nothing more. Only a regular file (or a link that leads nowhere, to be reported) is a
// companion.
std::optional<std::string> find_companion(const std::string& directory, std::string_view name,
                                          ScreenKind kind, files::Listings& listings);

}  // namespace zelv::entry

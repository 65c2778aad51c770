#pragma once

#include <string>
#include <vector>

#include "files/directory_listing.hpp"

namespace zelv::palette {

// The other names in the file's directory that differ from it only in case (ASCII letters), in
// byte order so that the choice does not depend on the directory's order. The directory is read
// once a run, through `listings`; a palette file of the exact name is opened before any variant
// is looked for.
std::vector<std::string> case_variants(const std::string& path, files::Listings& listings);

}  // namespace zelv::palette

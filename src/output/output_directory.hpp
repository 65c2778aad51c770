#pragma once

#include <string>

#include "files/file_io.hpp"

namespace zelv::output {

// Creates the directory (and those above it) if missing; what went wrong when it cannot be used.
files::IoError prepare_directory(const std::string& directory);

}  // namespace zelv::output

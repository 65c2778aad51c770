#pragma once

#include <string>
#include <vector>

namespace zelv::driver {

// The lines of --help: its texts, the switches and options of their tables and the keys of
// theirs, wrapped to the help's width.
std::vector<std::string> help_lines();

}  // namespace zelv::driver

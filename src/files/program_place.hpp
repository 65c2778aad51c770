#pragma once

#include <optional>
#include <string>

namespace zelv::files {

// The directory of the running executable, always absolute: /proc/self/exe, else the path the
// program was started by when that is absolute. Nothing is ever looked for relative to the
// working directory, where anyone may have planted a module or a catalogue.
std::optional<std::string> executable_dir();

// Both name one directory (same device and inode), however they are spelled.
bool same_directory(const std::string& a, const std::string& b);

}  // namespace zelv::files

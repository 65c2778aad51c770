#pragma once

#include <optional>
#include <string>

namespace zelv::files {

// The directory of the running executable, always absolute: /proc/self/exe, else the path the
// program was started by when that is absolute. Nothing is ever looked for relative to the
// working directory, where anyone may have planted a module or a catalogue.
std::optional<std::string> executable_dir();

// Where the program's loadable modules are, for an executable in `executable_dir`: a binary in
// the build tree takes the build tree's, an installed one lib/zelv beside its bin/; without an
// executable directory, under the prefix it was built for. Never a relative path: a module
// planted in the working directory would run as the program.
std::optional<std::string> module_directory(const std::optional<std::string>& executable_dir);

// Both name one directory (same device and inode), however they are spelled.
bool same_directory(const std::string& a, const std::string& b);

}  // namespace zelv::files

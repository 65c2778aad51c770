#pragma once

#include <optional>
#include <string>

#include "hosts/module_abi.hpp"

namespace zelv::hosts {

// zelv-NAME.so from lib/zelv beside the executable's bin/, or beside an executable still in its
// build tree; loaded once per run and never unloaded. nullptr, with `error` saying why (the file
// it looked for among it), when it cannot be loaded or was built for another version.
const FrontEndModule* front_end_module(const std::string& name, std::string& error);

// Where the modules are for an executable in that directory; without one, the install prefix
// the program was built for. nullopt rather than a relative directory.
std::optional<std::string> module_directory(const std::optional<std::string>& executable_dir);

// The module in that file, checked the same way; each call loads it afresh.
const FrontEndModule* load_module_file(const std::string& path, std::string& error);

}  // namespace zelv::hosts

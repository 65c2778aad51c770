#pragma once

#include <optional>
#include <string>

#include "hosts/module_abi.hpp"

namespace zelv::hosts {

struct ModuleLoad {
  const FrontEndModule* module = nullptr;  // nullptr: `failure` says why
  std::string failure;
};

// zelv-NAME.so from lib/zelv beside the executable's bin/, or beside an executable still in its
// build tree; loaded once per run and never unloaded. No module when it cannot be loaded or was
// built for another version; the failure names the file it looked for.
ModuleLoad front_end_module(const std::string& name);

// Where the modules are for an executable in that directory; without one, the install prefix
// the program was built for. nullopt rather than a relative directory.
std::optional<std::string> module_directory(const std::optional<std::string>& executable_dir);

// The module in that file, checked the same way; each call loads it afresh.
ModuleLoad load_module_file(const std::string& path);

}  // namespace zelv::hosts

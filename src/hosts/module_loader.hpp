#pragma once

#include <string>

#include "hosts/module_abi.hpp"

namespace zelv::hosts {

// zelv-NAME.so beside the executable, else where the build put it; loaded once per run and never
// unloaded. nullptr, with `error` saying why, when it cannot be loaded or was built for another
// version of the program.
const FrontEndModule* front_end_module(const std::string& name, std::string& error);

// The module in that file, checked the same way; each call loads it afresh.
const FrontEndModule* load_module_file(const std::string& path, std::string& error);

}  // namespace zelv::hosts

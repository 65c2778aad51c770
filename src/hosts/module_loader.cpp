#include "hosts/module_loader.hpp"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "files/program_place.hpp"

namespace zelv::hosts {
namespace {

ModuleLoad checked(const FrontEndModule* module, const std::string& file) {
  if (module == nullptr) return {nullptr, "no front end in " + file};
  if (module->abi_version != kModuleAbiVersion ||
      std::strcmp(module->program_version, ZELV_VERSION) != 0) {
    return {nullptr,
            file + " was built for zelv " + module->program_version + ", this is " + ZELV_VERSION};
  }
  return {module, {}};
}

ModuleLoad load_module(const std::string& name) {
  const std::optional<std::string> directory = module_directory(files::executable_dir());
  if (!directory) {
    return {nullptr,
            "the program's own directory cannot be found, and modules are never looked for "
            "relative to the working directory"};
  }
  return load_module_file(*directory + "/zelv-" + name + ".so");
}

}  // namespace

std::optional<std::string> module_directory(const std::optional<std::string>& executable_dir) {
  return files::module_directory(executable_dir);
}

ModuleLoad load_module_file(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // A missing library of the module is named without the module itself.
    const std::string why = dlerror();
    return {nullptr, why.starts_with(path) ? why : path + ": " + why};
  }
  using Entry = const FrontEndModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, kFrontEndModuleEntry));
  ModuleLoad load = checked(entry ? entry() : nullptr, path);
  // A refused module is never called, so it need not stay.
  if (load.module == nullptr) dlclose(handle);
  return load;
}

// A module stays loaded for the process, as dlopen keeps it: it is looked for once.
ModuleLoad front_end_module(const std::string& name) {
  static std::map<std::string, ModuleLoad> loaded;
  auto known = loaded.find(name);
  if (known == loaded.end()) known = loaded.emplace(name, load_module(name)).first;
  ModuleLoad load = known->second;
  if (load.module == nullptr)
    load.failure = "cannot load the " + name + " front end: " + load.failure;
  return load;
}

}  // namespace zelv::hosts

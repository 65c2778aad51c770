#include "hosts/module_loader.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <map>

namespace zelv::hosts {
namespace {

std::string executable_dir() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  const std::string exe(path, static_cast<std::size_t>(length));
  return exe.substr(0, exe.rfind('/'));
}

const FrontEndModule* checked(const FrontEndModule* module, const std::string& file,
                              std::string& error) {
  if (module == nullptr) {
    error = "no front end in " + file;
  } else if (module->abi_version != kModuleAbiVersion ||
             std::strcmp(module->program_version, ZELV_VERSION) != 0) {
    error = file + " was built for zelv " + module->program_version + ", this is " + ZELV_VERSION;
    return nullptr;
  }
  return module;
}

const FrontEndModule* load_module(const std::string& name, std::string& error) {
  const std::string file = "/zelv-" + name + ".so";
  for (const std::string& dir : {executable_dir(), std::string(ZELV_MODULE_DIR)}) {
    if (const FrontEndModule* module = load_module_file(dir + file, error)) return module;
  }
  return nullptr;
}

struct LoadedModule {
  bool tried = false;
  const FrontEndModule* module = nullptr;
  std::string failure;
};

}  // namespace

const FrontEndModule* load_module_file(const std::string& path, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = dlerror();
    return nullptr;
  }
  using Entry = const FrontEndModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, kFrontEndModuleEntry));
  const FrontEndModule* module = checked(entry ? entry() : nullptr, path, error);
  // A refused module is never called, so it need not stay.
  if (module == nullptr) dlclose(handle);
  return module;
}

const FrontEndModule* front_end_module(const std::string& name, std::string& error) {
  static std::map<std::string, LoadedModule> loaded;
  LoadedModule& entry = loaded[name];
  if (!entry.tried) {
    entry.tried = true;
    entry.module = load_module(name, entry.failure);
  }
  if (entry.module == nullptr) error = "cannot load the " + name + " front end: " + entry.failure;
  return entry.module;
}

}  // namespace zelv::hosts

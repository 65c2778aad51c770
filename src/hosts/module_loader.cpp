#include "hosts/module_loader.hpp"

#include <dlfcn.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace zelv::hosts {
namespace {

std::string directory_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Without /proc (some containers and chroots) the path the program was started by still tells,
// when it is absolute.
std::optional<std::string> executable_dir() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) return directory_of(std::string(path, static_cast<std::size_t>(length)));
  const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started == nullptr || started[0] != '/' || realpath(started, path) == nullptr) {
    return std::nullopt;
  }
  return directory_of(path);
}

ModuleLoad checked(const FrontEndModule* module, const std::string& file) {
  if (module == nullptr) return {nullptr, "no front end in " + file};
  if (module->abi_version != kModuleAbiVersion ||
      std::strcmp(module->program_version, ZELV_VERSION) != 0) {
    return {nullptr,
            file + " was built for zelv " + module->program_version + ", this is " + ZELV_VERSION};
  }
  return {module, {}};
}

bool same_directory(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

ModuleLoad load_module(const std::string& name) {
  const std::optional<std::string> directory = module_directory(executable_dir());
  if (!directory) {
    return {nullptr,
            "the program's own directory cannot be found, and modules are never looked for "
            "relative to the working directory"};
  }
  return load_module_file(*directory + "/zelv-" + name + ".so");
}

}  // namespace

// Only a binary still in its build tree takes the modules beside it; an installed one takes
// them from lib/zelv beside its bin/, so that any prefix or DESTDIR works and a build tree left
// on the machine is never used by an installed binary. A module is never looked for by a
// relative path: one planted in the working directory would run as the program.
std::optional<std::string> module_directory(const std::optional<std::string>& executable_dir) {
  std::filesystem::path directory;
  if (!executable_dir) {
    directory = std::filesystem::path(ZELV_INSTALL_PREFIX) / ZELV_INSTALLED_MODULE_DIR;
  } else if (same_directory(*executable_dir, ZELV_MODULE_DIR)) {
    directory = *executable_dir;
  } else {
    directory = std::filesystem::path(*executable_dir).parent_path() / ZELV_INSTALLED_MODULE_DIR;
  }
  if (!directory.is_absolute()) return std::nullopt;
  return directory.string();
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

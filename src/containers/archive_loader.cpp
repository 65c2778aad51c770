#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "containers/archive.hpp"
#include "containers/archive_functions.hpp"
#include "files/program_place.hpp"

namespace zelv::containers {
namespace {

// The module beside the program's other modules, loaded once; nullptr when it cannot be had.
const ArchiveFunctions* load_module() {
  const auto directory = files::module_directory(files::executable_dir());
  if (!directory) return nullptr;
  const std::string path = *directory + "/zelv-archive.so";
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  using Entry = const ArchiveFunctions* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, kArchiveModuleEntry));
  const ArchiveFunctions* functions = entry != nullptr ? entry() : nullptr;
  if (functions == nullptr || functions->version != kArchiveModuleVersion ||
      std::strcmp(functions->program_version, ZELV_VERSION) != 0) {
    dlclose(handle);
    return nullptr;
  }
  return functions;
}

const ArchiveFunctions* module() {
  static const ArchiveFunctions* const functions = load_module();
  return functions;
}

}  // namespace

bool archive_recognised(std::span<const std::uint8_t> first_bytes) {
  if (!may_be_archive(first_bytes)) return false;
  const ArchiveFunctions* functions = module();
  return functions != nullptr && functions->recognised(first_bytes);
}

Opened open_archive_memory(std::vector<std::uint8_t> bytes) {
  const ArchiveFunctions* functions = module();
  if (functions == nullptr) return {nullptr, ContainerError::archive_damaged};
  return functions->open_memory(std::move(bytes));
}

Opened open_archive_fd(int fd) {
  const ArchiveFunctions* functions = module();
  if (functions == nullptr) {
    ::close(fd);
    return {nullptr, ContainerError::archive_damaged};
  }
  return functions->open_fd(fd);
}

}  // namespace zelv::containers

#include "files/program_place.hpp"

#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace zelv::files {
namespace {

std::string directory_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

std::optional<std::string> executable_dir() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0 && path[0] == '/') {
    return directory_of(std::string(path, static_cast<std::size_t>(length)));
  }
  const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started == nullptr || started[0] != '/' || realpath(started, path) == nullptr) {
    return std::nullopt;
  }
  return directory_of(path);
}

// A binary in the build tree (tests and benchmarks included) takes the modules built beside the
// program; any other, lib/zelv beside its bin/, so that any prefix or DESTDIR works and a build
// tree left on the machine is never used by an installed binary.
std::optional<std::string> module_directory(const std::optional<std::string>& executable_dir) {
  std::filesystem::path directory;
  const std::string build_tree = std::string(ZELV_BUILD_DIR) + "/";
  if (!executable_dir) {
    directory = std::filesystem::path(ZELV_INSTALL_PREFIX) / ZELV_INSTALLED_MODULE_DIR;
  } else if (same_directory(*executable_dir, ZELV_MODULE_DIR) ||
             (executable_dir->starts_with(build_tree) && executable_dir->front() == '/')) {
    directory = ZELV_MODULE_DIR;
  } else {
    directory = std::filesystem::path(*executable_dir).parent_path() / ZELV_INSTALLED_MODULE_DIR;
  }
  if (!directory.is_absolute()) return std::nullopt;
  return directory.string();
}

bool same_directory(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace zelv::files

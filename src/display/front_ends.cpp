#include "display/front_ends.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "display/front_end_module.hpp"
#include "display/stdin_keys.hpp"

namespace zelv::display {
namespace {

// Nothing shown; keys from standard input.
class NoneFrontEnd final : public FrontEnd {
 public:
  bool key_waiting(const ScreenModel&) override { return keys_.key_waiting(); }
  std::optional<std::uint8_t> read_key(const ScreenModel&) override { return keys_.read_key(); }

 private:
  StdinKeys keys_;
};

std::string executable_dir() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  const std::string exe(path, static_cast<std::size_t>(length));
  return exe.substr(0, exe.rfind('/'));
}

// zelv-NAME.so beside the executable, else where the build put it; loaded once, never unloaded.
const FrontEndModule* load_module(const std::string& name, std::string& error) {
  const std::string file = "/zelv-" + name + ".so";
  for (const std::string& dir : {executable_dir(), std::string(ZELV_MODULE_DIR)}) {
    void* handle = dlopen((dir + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      error = dlerror();
      continue;
    }
    using Entry = const FrontEndModule* (*)();
    if (auto entry = reinterpret_cast<Entry>(dlsym(handle, kFrontEndModuleEntry))) return entry();
    error = "no front end in " + dir + file;
  }
  return nullptr;
}

struct LoadedModule {
  bool tried = false;
  const FrontEndModule* module = nullptr;
  std::string failure;
};

const FrontEndModule* module_named(const std::string& name, std::string& error) {
  static std::map<std::string, LoadedModule> loaded;
  LoadedModule& entry = loaded[name];
  if (!entry.tried) {
    entry.tried = true;
    entry.module = load_module(name, entry.failure);
  }
  if (entry.module == nullptr) error = "cannot load the " + name + " front end: " + entry.failure;
  return entry.module;
}

bool desktop_in_environment() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

std::unique_ptr<FrontEnd> make_from_module(const std::string& name, std::string& error) {
  const FrontEndModule* module = module_named(name, error);
  return module ? module->make(error) : nullptr;
}

}  // namespace

std::optional<DisplayChoice> parse_display_choice(std::string_view name) {
  if (name == "auto") return DisplayChoice::automatic;
  if (name == "none") return DisplayChoice::none;
  if (name == "window") return DisplayChoice::window;
  if (name == "terminal") return DisplayChoice::terminal;
  return std::nullopt;
}

std::unique_ptr<FrontEnd> make_none_front_end() { return std::make_unique<NoneFrontEnd>(); }

std::unique_ptr<FrontEnd> make_front_end(DisplayChoice choice, std::string& error) {
  switch (choice) {
    case DisplayChoice::none:
      return make_none_front_end();
    case DisplayChoice::window:
      return make_from_module("window", error);
    case DisplayChoice::terminal:
      return make_from_module("terminal", error);
    case DisplayChoice::automatic:
      break;
  }
  // A headless run loads neither module: no desktop and no terminal to show anything on.
  std::string ignored;
  if (desktop_in_environment()) {
    const FrontEndModule* window = module_named("window", ignored);
    if (window && window->available()) {
      if (auto front_end = window->make(ignored)) return front_end;
    }
  }
  if (isatty(STDOUT_FILENO) == 1) {
    const FrontEndModule* terminal = module_named("terminal", ignored);
    if (terminal && terminal->available()) {
      if (auto front_end = terminal->make(ignored)) return front_end;
    }
  }
  return make_none_front_end();
}

}  // namespace zelv::display

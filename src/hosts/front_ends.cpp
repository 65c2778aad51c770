#include "hosts/front_ends.hpp"

#include <unistd.h>

#include <cstdlib>

#include "hosts/module_loader.hpp"
#include "hosts/stdin_keys.hpp"

namespace zelv::hosts {

using screen::FrontEnd;
using screen::ScreenModel;
namespace {

using screen::FrontEnd;
using screen::ScreenModel;

// Nothing shown; keys from standard input.
class NoneFrontEnd final : public FrontEnd {
 public:
  bool key_waiting(const ScreenModel&) override { return keys_.key_waiting(); }
  std::optional<std::uint8_t> read_key(const ScreenModel&) override { return keys_.read_key(); }

 private:
  StdinKeys keys_;
};

bool desktop_in_environment() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

std::unique_ptr<FrontEnd> make_from_module(const std::string& name, std::string& error) {
  const FrontEndModule* module = front_end_module(name, error);
  return module ? module->make(error) : nullptr;
}

// The module's front end when the module loads and finds its host; nullptr otherwise.
std::unique_ptr<FrontEnd> try_module(const std::string& name) {
  std::string ignored;
  const FrontEndModule* module = front_end_module(name, ignored);
  if (module == nullptr || !module->available()) return nullptr;
  return module->make(ignored);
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
  if (desktop_in_environment()) {
    if (auto front_end = try_module("window")) return front_end;
  }
  if (isatty(STDOUT_FILENO) == 1) {
    if (auto front_end = try_module("terminal")) return front_end;
  }
  return make_none_front_end();
}

}  // namespace zelv::hosts

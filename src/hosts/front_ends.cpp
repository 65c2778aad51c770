#include "hosts/front_ends.hpp"

#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "hosts/module_loader.hpp"
#include "hosts/stdin_keys.hpp"

namespace zelv::hosts {

namespace {

using screen::FrontEnd;
using screen::ScreenModel;

// Nothing shown; keys from standard input, or the terminal as the settings say.
class NoneFrontEnd final : public FrontEnd {
 public:
  explicit NoneFrontEnd(KeySource keys) : keys_(keys) {}
  bool shows_screen() const override { return false; }
  bool key_waiting(const ScreenModel&) override { return keys_.key_waiting(); }
  std::optional<std::uint8_t> read_key(const ScreenModel&) override { return keys_.read_key(); }
  std::optional<screen::Key> read_key_press(const ScreenModel&) override {
    return keys_.read_key_press();
  }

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

FrontEndChoice make_from_module(const std::string& name, const FrontEndSettings& settings) {
  FrontEndChoice choice;
  const ModuleLoad load = front_end_module(name);
  if (load.module == nullptr) {
    choice.error = load.failure;
    return choice;
  }
  MadeFrontEnd made = load.module->make(settings);
  choice.front_end = std::move(made.front_end);
  choice.error = std::move(made.failure);
  return choice;
}

// The module's front end when the module loads and finds its host; nullptr otherwise. A module
// that is not there is worth a word: the host was, and the install is broken.
std::unique_ptr<FrontEnd> try_module(const std::string& name, const FrontEndSettings& settings,
                                     FrontEndChoice& choice) {
  const ModuleLoad load = front_end_module(name);
  if (load.module == nullptr) {
    choice.passed_over.push_back(load.failure);
    return nullptr;
  }
  if (!load.module->available()) return nullptr;
  return load.module->make(settings).front_end;
}

}  // namespace

std::optional<DisplayChoice> parse_display_choice(std::string_view name) {
  if (name == "auto") return DisplayChoice::automatic;
  if (name == "none") return DisplayChoice::none;
  if (name == "window") return DisplayChoice::window;
  if (name == "terminal") return DisplayChoice::terminal;
  return std::nullopt;
}

std::unique_ptr<FrontEnd> make_none_front_end(KeySource keys) {
  return std::make_unique<NoneFrontEnd>(keys);
}

FrontEndChoice make_front_end(DisplayChoice choice, const FrontEndSettings& settings) {
  FrontEndChoice made;
  switch (choice) {
    case DisplayChoice::none:
      made.front_end = make_none_front_end(settings.keys);
      return made;
    case DisplayChoice::window:
      return make_from_module("window", settings);
    case DisplayChoice::terminal:
      return make_from_module("terminal", settings);
    case DisplayChoice::automatic:
      break;
  }
  // A headless run loads neither module: no desktop and no terminal to show anything on.
  const bool desktop = desktop_in_environment();
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  if (desktop) made.front_end = try_module("window", settings, made);
  if (!made.front_end && terminal) made.front_end = try_module("terminal", settings, made);
  if (!made.front_end) made.front_end = make_none_front_end(settings.keys);
  made.shows_nothing = !desktop && !terminal;
  return made;
}

}  // namespace zelv::hosts

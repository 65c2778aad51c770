#include "display/front_ends.hpp"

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
    case DisplayChoice::none: return make_none_front_end();
    case DisplayChoice::window: return make_window_front_end(error);
    case DisplayChoice::terminal: return make_terminal_front_end(error);
    case DisplayChoice::automatic: break;
  }
  std::string ignored;
  if (window_available()) {
    if (auto window = make_window_front_end(ignored)) return window;
  }
  if (terminal_available()) {
    if (auto terminal = make_terminal_front_end(ignored)) return terminal;
  }
  return make_none_front_end();
}

}  // namespace zelv::display

#include "hosts/window/video_session.hpp"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace zelv::hosts {
namespace {

bool dummy_driver(const char* name) {
  return name == nullptr || std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0;
}

}  // namespace

bool desktop_in_environment() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

bool VideoSession::start(std::string& error) {
  if (held_) return true;
  // Our own break handlers stay: SDL must not turn CTRL+C into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // On a plain X desktop, a failed X connection should not go on to try Wayland (which only
  // adds its own complaint to the error).
  if (std::getenv("DISPLAY") != nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (dummy_driver(driver)) {
    error = std::string("cannot open a window: no desktop (video driver ") +
            (driver ? driver : "none") + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  held_ = true;
  return true;
}

void VideoSession::stop() {
  if (!held_) return;
  held_ = false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

}  // namespace zelv::hosts

#pragma once

#include <string>

namespace zelv::hosts {

// A desktop named in the environment (X11 or Wayland), whether or not it can be reached.
bool desktop_in_environment();

// SDL's video subsystem, shared by the availability check and the window that follows it, so
// the desktop is connected to once per run.
class VideoSession {
 public:
  // False, with `error` saying why, when no real desktop can be reached.
  static bool start(std::string& error);
  static void stop();

 private:
  static inline bool held_ = false;
};

}  // namespace zelv::hosts

#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

namespace zelv::hosts {

// A window destroyed under us (a forced close, not the window manager's polite request) makes
// every later request on it fail; Xlib would end the process over that. Those errors only mean
// "closed" here. Off X11 all of this does nothing.
class X11Guard {
 public:
  // From here on, errors about this window and its DestroyNotify mark it gone.
  static void watch(SDL_Window* window);
  // Errors come back late: those of a destroyed window's last requests must arrive while the
  // handler is still ours, before SDL puts the original back and closes the connection.
  static void settle();
  // Whether the window is gone, `event` counted.
  static bool destroyed(const SDL_Event& event);
  static bool gone();
  // The connection's socket, readable when the desktop has sent something; -1 off X11.
  static int event_socket();
};

}  // namespace zelv::hosts

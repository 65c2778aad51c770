#pragma once

// Include this header last: Xlib's macros (None, Bool, Status...) must meet no other header.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "support/x_server.hpp"

// Last, for the same reason.
#include <X11/Xlib.h>

namespace zelv::testing {

// What a window manager sends when the user clicks the close button. xdotool of this age only
// destroys windows, so Xlib is asked directly; it is loaded here, as the tests do not link it.
inline void send_close_request(const XServer& x, unsigned long window) {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(xlib, nullptr) << dlerror();
  const auto open = reinterpret_cast<::Display* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
  const auto intern =
      reinterpret_cast<Atom (*)(::Display*, const char*, int)>(dlsym(xlib, "XInternAtom"));
  const auto send = reinterpret_cast<int (*)(::Display*, ::Window, int, long, XEvent*)>(
      dlsym(xlib, "XSendEvent"));
  const auto sync = reinterpret_cast<int (*)(::Display*, int)>(dlsym(xlib, "XSync"));
  const auto close = reinterpret_cast<int (*)(::Display*)>(dlsym(xlib, "XCloseDisplay"));
  ASSERT_TRUE(open && intern && send && sync && close);
  ::Display* display = open(x.name().c_str());
  ASSERT_NE(display, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = intern(display, "WM_PROTOCOLS", 0);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(intern(display, "WM_DELETE_WINDOW", 0));
  event.xclient.data.l[1] = CurrentTime;
  send(display, window, 0, NoEventMask, &event);
  sync(display, 0);
  close(display);
  dlclose(xlib);
}

}  // namespace zelv::testing

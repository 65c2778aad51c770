/*
 * Turns Xlib errors about one watched window into a flag and hands the rest to the handler that
 * was installed before. watch() records the connection and the window and installs the handler;
 * after that the flag is set by a failed request in on_error() or by a DestroyNotify in
 * destroyed(). The state is file-wide because an Xlib handler gets no user pointer, so one window
 * is watched at a time.
 */
#include "hosts/window/x11_guard.hpp"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace zelv::hosts {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

::Display* connection = nullptr;
::Window watched = 0;
bool window_gone = false;
XErrorHandler previous = nullptr;

// Xlib is the one SDL loaded, found at run time: the module does not link it.
void* xlib_function(const char* name) {
  // RTLD_NOLOAD gives a handle only for a library already in the process, so this call never
  // brings in an Xlib that SDL does not use.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return nullptr;
  void* function = dlsym(xlib, name);
  dlclose(xlib);  // SDL still holds it
  return function;
}

int on_error(::Display* from, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == watched) {
    window_gone = true;
    return 0;
  }
  return previous != nullptr ? previous(from, error) : 0;
}

void arm() {
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  const auto set_handler = reinterpret_cast<SetHandler>(xlib_function("XSetErrorHandler"));
  if (set_handler == nullptr) return;
  const XErrorHandler old = set_handler(on_error);
  // On a second watch() the handler replaced is on_error itself; stored as previous, it would call
  // itself without end.
  if (old != on_error) previous = old;
}

}  // namespace

void X11Guard::watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  connection = info.info.x11.display;
  watched = info.info.x11.window;
  window_gone = false;
  arm();
  // SDL leaves these events off by default, and destroyed() finds DestroyNotify in them.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void X11Guard::settle() {
  if (watched == 0 || !window_gone) return;
  using Sync = int (*)(::Display*, int);
  // XSync returns once the server has handled the requests sent so far, so their errors reach
  // on_error() during the call; the 0 keeps queued events.
  if (const auto sync = reinterpret_cast<Sync>(xlib_function("XSync"))) sync(connection, 0);
}

bool X11Guard::destroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return window_gone;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == watched) window_gone = true;
  return window_gone;
}

bool X11Guard::gone() { return window_gone; }

int X11Guard::event_socket() { return connection == nullptr ? -1 : ConnectionNumber(connection); }

#else
void X11Guard::watch(SDL_Window*) {}
void X11Guard::settle() {}
bool X11Guard::destroyed(const SDL_Event&) { return false; }
bool X11Guard::gone() { return false; }
int X11Guard::event_socket() { return -1; }
#endif

}  // namespace zelv::hosts

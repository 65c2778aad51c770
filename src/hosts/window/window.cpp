// The screen in a desktop window, keys from that window.
#include "hosts/window/window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/break_request.hpp"
#include "screen/composite.hpp"
#include "screen/font.hpp"

namespace zelv::hosts {

using screen::compose_screen;
using screen::composed_palette;
using screen::Font;
using screen::FrontEnd;
using screen::kPixelCount;
using screen::kScreenHeight;
using screen::kScreenWidth;
using screen::request_break;
using screen::ScreenModel;
using screen::throw_if_break_requested;
namespace {

using Clock = std::chrono::steady_clock;

// Exit code of a run that the user broke off, as after CTRL+C.
constexpr int kBreakExitCode = 130;
// A blocked wait looks for events this often. SDL's own blocking wait is not used: it wakes
// itself by sending an event to the window, which fails once the window has been destroyed.
constexpr Uint32 kWaitSliceMs = 10;

bool dummy_driver(const char* name) {
  return name == nullptr || std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0;
}

bool desktop_in_environment() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// SDL's video subsystem, shared by the availability check and the window that follows it, so
// the desktop is connected to once per run.
class VideoSession {
 public:
  // False, with `error` saying why, when no real desktop can be reached.
  static bool start(std::string& error) {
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
  static void stop() {
    if (!held_) return;
    held_ = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }

 private:
  static inline bool held_ = false;
};

// The window's title shows the path; SDL wants UTF-8, so bytes that are no UTF-8 become '?'.
std::string utf8_or_marks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (valid && lead >= 0x20 && lead != 0x7F) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out.push_back('?');
      ++i;
    }
  }
  return out;
}

// The largest 16:10 area of a window's output, centred: the rest stays black.
SDL_Rect letterbox(int width, int height) {
  SDL_Rect area{0, 0, width, height};
  if (width * kScreenHeight > height * kScreenWidth) {
    area.w = height * kScreenWidth / kScreenHeight;
  } else {
    area.h = width * kScreenHeight / kScreenWidth;
  }
  area.x = (width - area.w) / 2;
  area.y = (height - area.h) / 2;
  return area;
}

// What a PC-98 keyboard sends for a key that gives no text, or nothing.
std::optional<std::uint8_t> control_code(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 0x0D;
    case SDLK_ESCAPE:
      return 0x1B;
    case SDLK_BACKSPACE:
      return 0x08;
    case SDLK_TAB:
      return 0x09;
    case SDLK_DELETE:
      return 0x7F;
    default:
      break;
  }
  if ((key.mod & KMOD_CTRL) && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    return static_cast<std::uint8_t>(key.sym - SDLK_a + 1);
  }
  return std::nullopt;
}

bool modifier_only(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

#if defined(SDL_VIDEO_DRIVER_X11)
// A window destroyed under us (a forced close, not the window manager's polite request) makes
// every later request on it fail; Xlib would end the process over that. Those errors only mean
// "closed" here. Xlib is the one SDL loaded, found at run time.
class X11Guard {
 public:
  static void watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display_ = info.info.x11.display;
    window_ = info.info.x11.window;
    gone_ = false;
    arm();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  // Errors come back late: those of a destroyed window's last requests must arrive while the
  // handler is still ours, before SDL puts the original back and closes the connection.
  static void settle() {
    if (window_ == 0 || !gone_) return;
    using Sync = int (*)(::Display*, int);
    if (const auto sync = reinterpret_cast<Sync>(xlib_function("XSync"))) sync(display_, 0);
  }
  static bool destroyed(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return gone_;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == window_) gone_ = true;
    return gone_;
  }
  static bool gone() { return gone_; }

 private:
  static void arm() {
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    const auto set_handler = reinterpret_cast<SetHandler>(xlib_function("XSetErrorHandler"));
    if (set_handler == nullptr) return;
    const XErrorHandler previous = set_handler(on_error);
    if (previous != on_error) previous_ = previous;
  }
  static void* xlib_function(const char* name) {
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return nullptr;
    void* function = dlsym(xlib, name);
    dlclose(xlib);  // SDL still holds it
    return function;
  }
  static int on_error(::Display* display, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        error->resourceid == window_) {
      gone_ = true;
      return 0;
    }
    return previous_ != nullptr ? previous_(display, error) : 0;
  }

  static inline ::Display* display_ = nullptr;
  static inline ::Window window_ = 0;
  static inline bool gone_ = false;
  static inline XErrorHandler previous_ = nullptr;
};
#else
struct X11Guard {
  static void watch(SDL_Window*) {}
  static void settle() {}
  static bool destroyed(const SDL_Event&) { return false; }
  static bool gone() { return false; }
};
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELV_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZELV_LEAK_CHECKED 1
#endif

// A leak checker names a leak by the library it came from; once that library is unloaded, as
// SDL and the GL driver do when the window goes, the leak has no name and no suppression can
// reach it. Sanitizer builds therefore keep every library loaded to the end.
void keep_libraries_loaded() {
#if defined(ZELV_LEAK_CHECKED)
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (info->dlpi_name != nullptr && *info->dlpi_name != '\0') {
          static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        }
        return 0;
      },
      &names);
  for (const std::string& name : names)
    dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

class WindowFrontEnd final : public FrontEnd {
 public:
  static std::unique_ptr<WindowFrontEnd> open(std::string& error);
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  void entry_started(std::string_view path) override;
  bool key_waiting(const ScreenModel& screen) override;
  std::optional<std::uint8_t> read_key(const ScreenModel& screen) override;
  void picture_complete(const ScreenModel& screen) override;
  void finish(const ScreenModel& screen) override;

 private:
  WindowFrontEnd() = default;
  bool create(std::string& error);
  // Takes every event that has come; true when any of them was a key press.
  bool take_events();
  bool handle(const SDL_Event& event);
  void window_closed();
  void show(const ScreenModel& screen);
  void present();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<Font> font_;
  std::vector<std::uint8_t> composed_ = std::vector<std::uint8_t>(kPixelCount);
  std::vector<std::uint32_t> rgb_ = std::vector<std::uint32_t>(kPixelCount);
  std::deque<std::uint8_t> keys_;
  Clock::duration frame_ = std::chrono::microseconds(16667);
  Clock::time_point last_shown_{};
  bool shown_ = false;
  bool closed_ = false;
  bool finishing_ = false;
};

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(std::string& error) {
  if (!VideoSession::start(error)) return nullptr;
  std::unique_ptr<WindowFrontEnd> window(new WindowFrontEnd());
  if (!window->create(error)) return nullptr;
  return window;
}

bool WindowFrontEnd::create(std::string& error) {
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int scale = std::max(1, std::min(usable.w / kScreenWidth, usable.h / kScreenHeight));

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  window_ =
      SDL_CreateWindow("ZELV", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
  // On X11 the screen is scaled in software and put up through shared memory: a 640x400 picture
  // needs no GPU, and this starts in half the time it takes to bring up a GL driver. Elsewhere
  // (Wayland has no such path in SDL) the usual renderer serves.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (texture_ == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // Only now: a renderer may have replaced the desktop's window with one that suits it.
  X11Guard::watch(window_);

  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
    frame_ = std::chrono::microseconds(1000000 / mode.refresh_rate);
  }
  font_ = Font::open_installed();
  SDL_StartTextInput();
  return true;
}

WindowFrontEnd::~WindowFrontEnd() {
  keep_libraries_loaded();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  X11Guard::settle();
  VideoSession::stop();
}

void WindowFrontEnd::entry_started(std::string_view path) {
  const std::string title = "ZELV - " + utf8_or_marks(path);
  SDL_SetWindowTitle(window_, title.c_str());
}

bool WindowFrontEnd::key_waiting(const ScreenModel& screen) {
  take_events();
  if (closed_) return false;
  if (Clock::now() - last_shown_ >= frame_) show(screen);
  return !keys_.empty();
}

std::optional<std::uint8_t> WindowFrontEnd::read_key(const ScreenModel& screen) {
  take_events();
  if (!closed_) show(screen);
  while (keys_.empty()) {
    if (closed_) return std::nullopt;
    throw_if_break_requested();
    SDL_Delay(kWaitSliceMs);
    take_events();
  }
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void WindowFrontEnd::picture_complete(const ScreenModel& screen) {
  take_events();
  if (!closed_) show(screen);
}

void WindowFrontEnd::finish(const ScreenModel& screen) {
  // Nothing is left to show: closing the window now is the normal way out, not a break.
  finishing_ = true;
  take_events();
  if (closed_) return;
  show(screen);
  // A key typed during the last picture that nobody read counts as the key that ends it.
  bool pressed = !keys_.empty();
  while (!pressed && !closed_) {
    throw_if_break_requested();
    SDL_Delay(kWaitSliceMs);
    pressed = take_events();
  }
  throw_if_break_requested();
}

bool WindowFrontEnd::take_events() {
  bool pressed = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) pressed = handle(event) || pressed;
  if (X11Guard::gone()) window_closed();
  return pressed;
}

bool WindowFrontEnd::handle(const SDL_Event& event) {
  if (X11Guard::destroyed(event)) {
    window_closed();
    return false;
  }
  switch (event.type) {
    case SDL_QUIT:
      window_closed();
      return false;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          window_closed();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          if (shown_ && !closed_) present();
          break;
        default:
          break;
      }
      return false;
    case SDL_TEXTINPUT: {
      // One character per printable key; half-width katakana as their one-byte codes.
      const auto* text = reinterpret_cast<const unsigned char*>(event.text.text);
      for (std::size_t i = 0; text[i] != 0;) {
        if (text[i] < 0x80) {
          keys_.push_back(text[i]);
          ++i;
        } else if (text[i] == 0xEF && text[i + 1] != 0 && text[i + 2] != 0) {
          const unsigned code =
              ((text[i] & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
          if (code >= 0xFF61 && code <= 0xFF9F)
            keys_.push_back(static_cast<std::uint8_t>(code - 0xFF61 + 0xA1));
          i += 3;
        } else {
          ++i;
          while ((text[i] & 0xC0) == 0x80) ++i;
        }
      }
      return true;
    }
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if ((key.mod & KMOD_CTRL) && key.sym == SDLK_c) {
        request_break(kBreakExitCode);
        return true;
      }
      if (const auto code = control_code(key)) keys_.push_back(*code);
      return !modifier_only(key.sym);
    }
    default:
      return false;
  }
}

void WindowFrontEnd::window_closed() {
  if (closed_) return;
  closed_ = true;
  if (!X11Guard::gone()) SDL_HideWindow(window_);
  // While pictures remain, a closed window ends the run as a break does.
  if (!finishing_) request_break(kBreakExitCode);
}

void WindowFrontEnd::show(const ScreenModel& screen) {
  compose_screen(screen, font_.get(), std::span<std::uint8_t, kPixelCount>(composed_));
  const auto colours = composed_palette(screen.palette);
  std::array<std::uint32_t, 17> lookup{};
  for (std::size_t i = 0; i < lookup.size(); ++i) {
    lookup[i] =
        (std::uint32_t{colours[i][0]} << 16) | (std::uint32_t{colours[i][1]} << 8) | colours[i][2];
  }
  for (std::size_t i = 0; i < kPixelCount; ++i) rgb_[i] = lookup[composed_[i]];
  SDL_UpdateTexture(texture_, nullptr, rgb_.data(), kScreenWidth * 4);
  // Hidden until there is something to see, so the desktop never shows an empty window.
  if (!shown_) {
    shown_ = true;
    SDL_ShowWindow(window_);
  }
  present();
  last_shown_ = Clock::now();
}

void WindowFrontEnd::present() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect area = letterbox(width, height);
  SDL_RenderCopy(renderer_, texture_, nullptr, &area);
  SDL_RenderPresent(renderer_);
}

}  // namespace

bool window_available() {
  if (!desktop_in_environment()) return false;
  std::string ignored;
  return VideoSession::start(ignored);
}

std::unique_ptr<FrontEnd> make_window_front_end(std::string& error) {
  return WindowFrontEnd::open(error);
}

}  // namespace zelv::hosts

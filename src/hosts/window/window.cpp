// The screen in a desktop window, keys from that window.
#include "hosts/window/window.hpp"

#include <SDL.h>
#include <poll.h>

#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/window/key_map.hpp"
#include "hosts/window/layout.hpp"
#include "hosts/window/library_pinning.hpp"
#include "hosts/window/title.hpp"
#include "hosts/window/video_session.hpp"
#include "hosts/window/x11_guard.hpp"
#include "screen/break_request.hpp"
#include "screen/composite.hpp"
#include "screen/font.hpp"

namespace zelv::hosts {

using screen::break_requested;
using screen::compose_screen;
using screen::composed_palette;
using screen::Font;
using screen::FrontEnd;
using screen::kPixelCount;
using screen::kScreenHeight;
using screen::kScreenWidth;
using screen::request_break;
using screen::ScreenModel;
namespace {

using Clock = std::chrono::steady_clock;

// Exit code of a run that the user broke off, as after CTRL+C.
constexpr int kBreakExitCode = 130;
// A blocked wait looks for events this often, and at once when the desktop sends one. SDL's own
// blocking wait is not used: it wakes itself by sending an event to the window, which fails once
// the window has been destroyed.
constexpr int kWaitSliceMs = 10;
// The renderers poll once a source line; asking the desktop for events costs more than drawing
// the line, so a poll asks at most this often.
constexpr auto kEventPollInterval = std::chrono::milliseconds(1);
// Keys typed faster than they are read, a paste or a held key, are kept up to this many.
constexpr std::size_t kMaxQueuedKeys = 64;

class WindowFrontEnd final : public FrontEnd {
 public:
  static std::unique_ptr<WindowFrontEnd> open(std::string& error);
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  void entry_started(std::string_view path) override;
  bool key_waiting(const ScreenModel& screen) override;
  std::optional<std::uint8_t> read_key(const ScreenModel& screen) override;
  std::optional<screen::Key> read_key_press(const ScreenModel& screen) override;
  void picture_complete(const ScreenModel& screen) override;
  std::optional<screen::Key> read_last_key(const ScreenModel& screen) override;
  void finish(const ScreenModel& screen) override;

 private:
  WindowFrontEnd() = default;
  bool create(std::string& error);
  std::optional<screen::Key> wait_for_last_key(const ScreenModel& screen);
  // Takes every event that has come; true when any of them was a key press.
  bool take_events();
  // Sleeps until the desktop sends something, or for one wait slice.
  void await_events();
  bool handle(const SDL_Event& event);
  void window_closed();
  // A key for the program, or the window's own fullscreen key; true when it was for the program.
  bool take_key(const screen::Key& key);
  void toggle_fullscreen();
  void show(const ScreenModel& screen);
  void present();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<Font> font_;
  std::vector<std::uint8_t> composed_ = std::vector<std::uint8_t>(kPixelCount);
  std::vector<std::uint32_t> rgb_ = std::vector<std::uint32_t>(kPixelCount);
  std::deque<screen::Key> keys_;
  Clock::duration frame_ = std::chrono::microseconds(16667);
  Clock::time_point last_shown_{};
  Clock::time_point last_polled_{};
  bool shown_ = false;
  bool closed_ = false;
  bool finishing_ = false;
  bool fullscreen_ = false;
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
  const int scale = window_scale(usable.w, usable.h);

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
  const std::string title = window_title(path);
  SDL_SetWindowTitle(window_, title.c_str());
  // Its blank start is not worth a frame: the picture is shown when complete, or once drawing
  // takes longer than a frame.
  last_shown_ = Clock::now();
}

bool WindowFrontEnd::key_waiting(const ScreenModel& screen) {
  const auto now = Clock::now();
  if (now - last_polled_ >= kEventPollInterval) {
    last_polled_ = now;
    take_events();
  }
  if (closed_) return false;
  if (now - last_shown_ >= frame_) show(screen);
  return !keys_.empty();
}

std::optional<std::uint8_t> WindowFrontEnd::read_key(const ScreenModel& screen) {
  const auto key = read_key_press(screen);
  if (!key) return std::nullopt;
  return key->code;
}

std::optional<screen::Key> WindowFrontEnd::read_key_press(const ScreenModel& screen) {
  take_events();
  if (!closed_) show(screen);
  while (keys_.empty()) {
    // A break is the Display's to throw, at its next key poll.
    if (closed_ || break_requested()) return std::nullopt;
    await_events();
    take_events();
  }
  const screen::Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void WindowFrontEnd::picture_complete(const ScreenModel& screen) {
  take_events();
  if (!closed_) show(screen);
}

std::optional<screen::Key> WindowFrontEnd::read_last_key(const ScreenModel& screen) {
  // Nothing is left to show: closing the window now is the normal way out, not a break.
  finishing_ = true;
  const auto key = wait_for_last_key(screen);
  // Moved back: a close ends the run as a break again while pictures remain.
  finishing_ = closed_;
  return key;
}

std::optional<screen::Key> WindowFrontEnd::wait_for_last_key(const ScreenModel& screen) {
  if (break_requested()) return std::nullopt;
  take_events();
  if (closed_) return std::nullopt;
  show(screen);
  // A key typed during the last picture that nobody read counts as the key that ends it; so does
  // a key that is no character (F1...).
  while (keys_.empty()) {
    if (closed_ || break_requested()) return std::nullopt;
    await_events();
    if (take_events() && keys_.empty()) return screen::Key{};
  }
  const screen::Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void WindowFrontEnd::finish(const ScreenModel&) { finishing_ = true; }

void WindowFrontEnd::await_events() {
  const int socket = X11Guard::event_socket();
  if (socket < 0) {
    SDL_Delay(kWaitSliceMs);
    return;
  }
  struct pollfd readable {
    socket, POLLIN, 0
  };
  ::poll(&readable, 1, kWaitSliceMs);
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
      // One character per printable key, the control keys come as key presses.
      bool for_program = false;
      for (const std::uint8_t code : typed_codes(event.text.text)) {
        for_program = take_key(typed_key(code)) || for_program;
      }
      return for_program;
    }
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (is_break_key(key)) {
        request_break(kBreakExitCode);
        return true;
      }
      if (const auto pressed = keysym_key(key)) return take_key(*pressed);
      return !modifier_only(key.sym) && !is_fullscreen_letter(key);
    }
    default:
      return false;
  }
}

bool WindowFrontEnd::take_key(const screen::Key& key) {
  if (key.action == screen::KeyAction::fullscreen) {
    toggle_fullscreen();
    return false;
  }
  if (keys_.size() < kMaxQueuedKeys) keys_.push_back(key);
  return true;
}

// The desktop's own fullscreen, at the desktop's resolution: no mode change to undo.
void WindowFrontEnd::toggle_fullscreen() {
  if (closed_) return;
  const bool full = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = full;
  if (shown_) present();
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
    lookup[i] = (std::uint32_t{colours[i].red} << 16) | (std::uint32_t{colours[i].green} << 8) |
                colours[i].blue;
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
  const SDL_Rect area = fullscreen_ ? whole_scale_area(width, height) : letterbox(width, height);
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

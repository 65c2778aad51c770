// The window's events: keys, closing, and the desktop asking for the picture again.
#include <SDL.h>
#include <poll.h>

#include "hosts/kept_keys.hpp"
#include "hosts/window/window_front_end.hpp"
#include "hosts/window/x11_guard.hpp"
#include "screen/break_request.hpp"

namespace zelv::hosts {

using screen::break_requested;
using screen::request_break;
using screen::ScreenModel;
using Clock = std::chrono::steady_clock;

namespace {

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

}  // namespace

bool WindowFrontEnd::key_waiting(const ScreenModel& screen) {
  const auto now = Clock::now();
  if (now - last_polled_ >= kEventPollInterval) {
    last_polled_ = now;
    take_events();
  }
  if (closed_) return false;
  if (now - last_shown_ >= frame_) show(screen);
  if (holds_every_ && drawing_) return cut_waiting(keys_);
  return !keys_.empty();
}

std::optional<std::uint8_t> WindowFrontEnd::read_key(const ScreenModel& screen) {
  if (holds_every_ && drawing_ && cut_waiting(keys_)) return take_cut(keys_);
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
      return !modifier_only(key.sym) && !is_fullscreen_letter(key) && !is_size_key(key);
    }
    default:
      return false;
  }
}

bool WindowFrontEnd::take_key(const WindowKey& key) {
  if (key.fullscreen) {
    toggle_fullscreen();
    return false;
  }
  if (key.size != WindowSize::kept) {
    change_size(key.size);
    return false;
  }
  if (keys_.size() < kMaxQueuedKeys) keys_.push_back(key.key);
  return true;
}

void WindowFrontEnd::window_closed() {
  if (closed_) return;
  closed_ = true;
  if (!X11Guard::gone()) SDL_HideWindow(window_);
  // While pictures remain, a closed window ends the run as a break does.
  if (!finishing_) request_break(kBreakExitCode);
}

}  // namespace zelv::hosts

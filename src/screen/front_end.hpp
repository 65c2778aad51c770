#pragma once

#include <optional>
#include <string_view>

#include "screen/keys.hpp"
#include "screen/screen_model.hpp"

namespace zelv::screen {

// The host side of the screen: shows the screen model and delivers keys. Never draws.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // False for a host that never shows the screen: what is drawn there is seen by no one.
  virtual bool shows_screen() const { return true; }
  // A host someone looks at and types at (a window, a terminal whose keys are typed): without /k
  // or a slideshow the walk waits at every picture there, each wait being read_last_key's.
  virtual bool holds_pictures() const { return false; }
  // The walk waits at every picture: keys typed while one draws are kept for its wait, and q or
  // Escape cut it short so that its wait ends the run at once.
  virtual void hold_every_picture() {}
  // Where the walk stands and what the picture is, for the wait that follows.
  virtual void walk_position(std::string_view /*position*/) {}

  // A new entry is about to be shown (a window puts its path in the title).
  virtual void entry_started(std::string_view /*path*/) {}
  // Polled once per source line and by the wait step; the front end may refresh its view here.
  virtual bool key_waiting(const ScreenModel& screen) = 0;
  // Waits for the next character; nullopt once no more input can come.
  virtual std::optional<std::uint8_t> read_key(const ScreenModel& screen) = 0;
  // The same wait, for the next key as what it asks for, its character being the one read_key
  // gives. A front end whose keys are more than their characters (arrows...) tells them here.
  virtual std::optional<Key> read_key_press(const ScreenModel& screen) {
    const auto code = read_key(screen);
    if (!code) return std::nullopt;
    return Key{action_of_code(*code), *code};
  }
  // The current entry's picture is complete: show it whole.
  virtual void picture_complete(const ScreenModel& /*screen*/) {}
  // The entry ended with nothing drawn (it failed to load, or was refused): the screen holds only
  // its lines. A host whose text screen is elsewhere need not show it.
  virtual void nothing_drawn(const ScreenModel& screen) { picture_complete(screen); }
  // The walk has reached its last picture (or was moved back from there), or waits at every
  // picture: a host that keeps the picture in view until a key (a window) waits for that key, its
  // closing being no break.
  // nullopt at once when the host keeps nothing, and once it was closed.
  virtual std::optional<Key> read_last_key(const ScreenModel& /*screen*/) { return std::nullopt; }
  // The run is over; the last picture stays in view as long as the host keeps it.
  virtual void finish(const ScreenModel& /*screen*/) {}
  // The run was broken off: show what was drawn so far, if the host shows it at all, and return
  // at once.
  virtual void broken_off(const ScreenModel& /*screen*/) {}
};

}  // namespace zelv::screen

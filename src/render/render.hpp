#pragma once

#include "format/dump.hpp"
#include "format/settings.hpp"
#include "render/reduce.hpp"
#include "screen/display.hpp"

namespace zelv::render {

// Each draws the picture the buffer holds and returns when it is complete or a space cut it short.
void render_screen5(const ImageBuffer& buffer, const ViewSettings& settings,
                    screen::Display& display);
void render_screen7(const ImageBuffer& buffer, const ViewSettings& settings,
                    screen::Display& display);
void render_screen8(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
                    screen::Display& display);
void render_screen12(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
                     screen::Display& display);

// The renderer of a kind; false for a kind that has none.
inline bool render_picture(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
                           CarryState& carry, screen::Display& display) {
  switch (kind) {
    case ScreenKind::screen5:
      render_screen5(buffer, settings, display);
      return true;
    case ScreenKind::screen7:
      render_screen7(buffer, settings, display);
      return true;
    case ScreenKind::screen8:
      render_screen8(buffer, settings, carry, display);
      return true;
    case ScreenKind::screen12:
      render_screen12(buffer, settings, carry, display);
      return true;
    case ScreenKind::none:
      break;
  }
  return false;
}

}  // namespace zelv::render

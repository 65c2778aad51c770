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
void render_screen2(const ImageBuffer& buffer, const ViewSettings& settings,
                    screen::Display& display);
void render_screen6(const ImageBuffer& buffer, const ViewSettings& settings,
                    screen::Display& display);
// `palette`: the colours of the pixels that name a palette entry, not the display's.
void render_screen10(const ImageBuffer& buffer, const ViewSettings& settings,
                     const PaletteLevels& palette, CarryState& carry, screen::Display& display);

// The renderer of a kind; false for a kind that has none. `palette`: the dump's own colours, which
// SCREEN 10 draws some pixels in.
inline bool render_picture(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
                           CarryState& carry, screen::Display& display,
                           const PaletteLevels& palette = {}) {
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
    case ScreenKind::screen2:
      render_screen2(buffer, settings, display);
      return true;
    case ScreenKind::screen6:
      render_screen6(buffer, settings, display);
      return true;
    case ScreenKind::screen10:
      render_screen10(buffer, settings, palette, carry, display);
      return true;
    case ScreenKind::none:
      break;
  }
  return false;
}

}  // namespace zelv::render

#pragma once

#include "format/colour.hpp"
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
// `msx`: the colours of the pixels that name a palette entry, not the display's.
void render_screen10(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette& msx,
                     CarryState& carry, screen::Display& display);

// The renderer of the kind's row; false for a kind that has none. `msx`: the dump's own colours,
// which SCREEN 10 draws some pixels in.
bool render_picture(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
                    CarryState& carry, screen::Display& display, const MsxPalette& msx = {});

}  // namespace zelv::render

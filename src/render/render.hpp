#pragma once

#include "format/colour.hpp"
#include "format/dump.hpp"
#include "format/settings.hpp"
#include "render/reduce.hpp"
#include "screen/display.hpp"

namespace zelv::render {

// The two pages of an interlaced picture: page 0 on even lines, page 1 on odd ones.
struct PagePair {
  const ImageBuffer& page0;
  const ImageBuffer& page1;
};

// Each renderer draws the picture the buffer (or the pair) holds and returns when it is complete
// or a space cut it short. All take one form, so that the table of renderers holds them as they
// are: `msx` is the dump's own colours, which SCREEN 10 draws some pixels in, `carry` the error
// SCREEN 8 to 12 carry; each kind reads what it needs.
using DrawPage = void (*)(const ImageBuffer& buffer, const ViewSettings& settings,
                          const MsxPalette& msx, CarryState& carry, screen::Display& display);
using DrawPair = void (*)(const PagePair& pages, const ViewSettings& settings,
                          const MsxPalette& msx, CarryState& carry, screen::Display& display);

void render_screen2(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette& msx,
                    CarryState& carry, screen::Display& display);
void render_screen3(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette& msx,
                    CarryState& carry, screen::Display& display);
void render_screen5(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette& msx,
                    CarryState& carry, screen::Display& display);
void render_screen6(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette& msx,
                    CarryState& carry, screen::Display& display);
void render_screen7(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette& msx,
                    CarryState& carry, screen::Display& display);
void render_screen8(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette& msx,
                    CarryState& carry, screen::Display& display);
void render_screen10(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette& msx,
                     CarryState& carry, screen::Display& display);
void render_screen12(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette& msx,
                     CarryState& carry, screen::Display& display);

void render_screen5(const PagePair& pages, const ViewSettings& settings, const MsxPalette& msx,
                    CarryState& carry, screen::Display& display);
void render_screen6(const PagePair& pages, const ViewSettings& settings, const MsxPalette& msx,
                    CarryState& carry, screen::Display& display);
void render_screen7(const PagePair& pages, const ViewSettings& settings, const MsxPalette& msx,
                    CarryState& carry, screen::Display& display);
void render_screen8(const PagePair& pages, const ViewSettings& settings, const MsxPalette& msx,
                    CarryState& carry, screen::Display& display);
void render_screen10(const PagePair& pages, const ViewSettings& settings, const MsxPalette& msx,
                     CarryState& carry, screen::Display& display);
void render_screen12(const PagePair& pages, const ViewSettings& settings, const MsxPalette& msx,
                     CarryState& carry, screen::Display& display);

// Whether the kind has a renderer: every kind but none.
bool has_renderer(ScreenKind kind);
// The renderer of the kind; false for a kind that has none. `msx`: the dump's own colours.
bool render_picture(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
                    CarryState& carry, screen::Display& display, const MsxPalette& msx = {});
// The same for an interlaced pair; false for a kind whose pages do not pair.
bool render_interlaced(ScreenKind kind, const PagePair& pages, const ViewSettings& settings,
                       CarryState& carry, screen::Display& display, const MsxPalette& msx = {});
// Whether a kind's pictures come in interlaced pairs.
inline constexpr bool pairs_pages(ScreenKind kind) { return !facts_of(kind).page_letters.empty(); }

}  // namespace zelv::render

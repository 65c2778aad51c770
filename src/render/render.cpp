/*
 * Turns a screen kind into a call of the function that draws it. The renderer in the kind's facts
 * is the index into one of two constant tables, one for a single buffer and one for a pair of
 * pages. The lambdas give the drawing functions one common signature and drop the palette or carry
 * state that a function does not take. An empty slot, as at index 0, makes the call return false
 * with nothing drawn.
 */
#include "render/render.hpp"

#include <array>

namespace zelv::render {
namespace {

using Draw = void (*)(const ImageBuffer&, const ViewSettings&, const MsxPalette&, CarryState&,
                      screen::Display&);

// Indexed by Renderer; chosen once a picture.
constexpr std::array<Draw, 9> kDraw = {
    nullptr,
    [](const ImageBuffer& b, const ViewSettings& s, const MsxPalette&, CarryState&,
       screen::Display& d) { render_screen5(b, s, d); },
    [](const ImageBuffer& b, const ViewSettings& s, const MsxPalette&, CarryState&,
       screen::Display& d) { render_screen7(b, s, d); },
    [](const ImageBuffer& b, const ViewSettings& s, const MsxPalette&, CarryState& c,
       screen::Display& d) { render_screen8(b, s, c, d); },
    [](const ImageBuffer& b, const ViewSettings& s, const MsxPalette&, CarryState& c,
       screen::Display& d) { render_screen12(b, s, c, d); },
    [](const ImageBuffer& b, const ViewSettings& s, const MsxPalette&, CarryState&,
       screen::Display& d) { render_screen2(b, s, d); },
    [](const ImageBuffer& b, const ViewSettings& s, const MsxPalette&, CarryState&,
       screen::Display& d) { render_screen6(b, s, d); },
    render_screen10,
    [](const ImageBuffer& b, const ViewSettings& s, const MsxPalette&, CarryState&,
       screen::Display& d) { render_screen3(b, s, d); },
};
// Ties the table's end to the screen3 enumerator. The order of the entries is not checked, so each
// must stand at the value of its own enumerator.
static_assert(static_cast<std::size_t>(Renderer::screen3) + 1 == kDraw.size());

using DrawPair = void (*)(const PagePair&, const ViewSettings&, const MsxPalette&, CarryState&,
                          screen::Display&);

// Indexed by Renderer; null where a kind's pages do not pair.
constexpr std::array<DrawPair, 9> kDrawPair = {
    nullptr,
    [](const PagePair& p, const ViewSettings& s, const MsxPalette&, CarryState&,
       screen::Display& d) { render_screen5(p, s, d); },
    [](const PagePair& p, const ViewSettings& s, const MsxPalette&, CarryState&,
       screen::Display& d) { render_screen7(p, s, d); },
    [](const PagePair& p, const ViewSettings& s, const MsxPalette&, CarryState& c,
       screen::Display& d) { render_screen8(p, s, c, d); },
    [](const PagePair& p, const ViewSettings& s, const MsxPalette&, CarryState& c,
       screen::Display& d) { render_screen12(p, s, c, d); },
    nullptr,
    [](const PagePair& p, const ViewSettings& s, const MsxPalette&, CarryState&,
       screen::Display& d) { render_screen6(p, s, d); },
    [](const PagePair& p, const ViewSettings& s, const MsxPalette& m, CarryState& c,
       screen::Display& d) { render_screen10(p, s, m, c, d); },
    nullptr,
};
// One enumerator indexes both tables, so they must grow together. An entry omitted at the end
// would become null and still pass here.
static_assert(kDrawPair.size() == kDraw.size());

}  // namespace

bool render_picture(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
                    CarryState& carry, screen::Display& display, const MsxPalette& msx) {
  const Draw draw = kDraw[static_cast<std::size_t>(facts_of(kind).renderer)];
  if (draw == nullptr) return false;
  draw(buffer, settings, msx, carry, display);
  // True means that a renderer ran, even if a space cut the picture short.
  return true;
}

bool render_interlaced(ScreenKind kind, const PagePair& pages, const ViewSettings& settings,
                       CarryState& carry, screen::Display& display, const MsxPalette& msx) {
  const DrawPair draw = kDrawPair[static_cast<std::size_t>(facts_of(kind).renderer)];
  // The slot belongs to the renderer and the page letters to the kind, so both are asked: a kind
  // without page letters is refused even where its renderer can draw pairs.
  if (draw == nullptr || !pairs_pages(kind)) return false;
  draw(pages, settings, msx, carry, display);
  return true;
}

}  // namespace zelv::render

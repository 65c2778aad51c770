#include "render/render.hpp"

#include <array>

namespace zelv::render {
namespace {

using Draw = void (*)(const ImageBuffer&, const ViewSettings&, const MsxPalette&, CarryState&,
                      screen::Display&);

// Indexed by Renderer; chosen once a picture.
constexpr std::array<Draw, 8> kDraw = {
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
};
static_assert(static_cast<std::size_t>(Renderer::screen10) + 1 == kDraw.size());

}  // namespace

bool render_picture(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
                    CarryState& carry, screen::Display& display, const MsxPalette& msx) {
  const Draw draw = kDraw[static_cast<std::size_t>(facts_of(kind).renderer)];
  if (draw == nullptr) return false;
  draw(buffer, settings, msx, carry, display);
  return true;
}

}  // namespace zelv::render

#include "render/render.hpp"
#include "render/yjk_line.hpp"

namespace zelv::render {
namespace {

struct Yjk {
  yjk::LineLevels5 operator()(const std::uint8_t* source) const { return yjk::LineLevels5(source); }
};

}  // namespace

void render_screen12(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette&,
                     CarryState& carry, screen::Display& display) {
  lines::draw_picture(yjk::FiveBitLine<Yjk>{}, SinglePage(buffer, ScreenKind::screen12), settings,
                      carry, display);
}

void render_screen12(const PagePair& pages, const ViewSettings& settings, const MsxPalette&,
                     CarryState& carry, screen::Display& display) {
  lines::draw_picture(yjk::FiveBitLine<Yjk>{},
                      InterlacedPages(pages.page0, pages.page1, ScreenKind::screen12), settings,
                      carry, display);
}

}  // namespace zelv::render

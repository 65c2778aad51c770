#include "render/render.hpp"

#include <array>

namespace zelv::render {
namespace {

struct KindRenderer {
  ScreenKind kind;
  DrawPage page;
  DrawPair pair;  // null where the kind's pages do not pair
};

// Indexed by ScreenKind; chosen once a picture.
constexpr auto kRenderers = std::to_array<KindRenderer>({
    {ScreenKind::none, nullptr, nullptr},
    {ScreenKind::screen5, render_screen5, render_screen5},
    {ScreenKind::screen7, render_screen7, render_screen7},
    {ScreenKind::screen8, render_screen8, render_screen8},
    {ScreenKind::screen12, render_screen12, render_screen12},
    {ScreenKind::screen2, render_screen2, nullptr},
    {ScreenKind::screen6, render_screen6, render_screen6},
    {ScreenKind::screen10, render_screen10, render_screen10},
    {ScreenKind::screen3, render_screen3, nullptr},
});
static_assert(kRenderers.size() == kKindCount, "a renderer for every kind");

// Every kind but none is drawn, and drawn as a pair exactly when its row names page letters.
constexpr bool renderers_match_the_kinds() {
  for (std::size_t i = 0; i < kRenderers.size(); ++i) {
    const KindRenderer& row = kRenderers[i];
    if (static_cast<std::size_t>(row.kind) != i) return false;
    if ((row.page != nullptr) != (row.kind != ScreenKind::none)) return false;
    if ((row.pair != nullptr) != pairs_pages(row.kind)) return false;
  }
  return true;
}
static_assert(renderers_match_the_kinds(), "kRenderers is indexed by ScreenKind");

constexpr const KindRenderer& renderer_of(ScreenKind kind) {
  const auto row = static_cast<std::size_t>(kind);
  return kRenderers[row < kRenderers.size() ? row : 0];
}

}  // namespace

bool has_renderer(ScreenKind kind) { return renderer_of(kind).page != nullptr; }

bool render_picture(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
                    CarryState& carry, screen::Display& display, const MsxPalette& msx) {
  const DrawPage draw = renderer_of(kind).page;
  if (draw == nullptr) return false;
  draw(buffer, settings, msx, carry, display);
  return true;
}

bool render_interlaced(ScreenKind kind, const PagePair& pages, const ViewSettings& settings,
                       CarryState& carry, screen::Display& display, const MsxPalette& msx) {
  const DrawPair draw = renderer_of(kind).pair;
  if (draw == nullptr) return false;
  draw(pages, settings, msx, carry, display);
  return true;
}

}  // namespace zelv::render

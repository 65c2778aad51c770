#include "render/render.hpp"

#include <array>
#include <cstddef>

namespace zelv::render {
namespace {

// A kind's renderers. Whether it has them is told apart from the pointers, whose values a
// compile-time check may not read where a renderer could be a shared object's.
struct KindRenderer {
  ScreenKind kind;
  DrawPage page = nullptr;
  DrawPair pair = nullptr;  // for the kinds whose pages pair
  bool draws = false;
  bool pairs = false;

  constexpr KindRenderer(ScreenKind k) : kind(k) {}
  constexpr KindRenderer(ScreenKind k, DrawPage p) : kind(k), page(p), draws(true) {}
  constexpr KindRenderer(ScreenKind k, DrawPage p, DrawPair q)
      : kind(k), page(p), pair(q), draws(true), pairs(true) {}
  KindRenderer(ScreenKind, std::nullptr_t) = delete;
  KindRenderer(ScreenKind, DrawPage, std::nullptr_t) = delete;
};

// Indexed by ScreenKind; chosen once a picture.
constexpr auto kRenderers = std::to_array<KindRenderer>({
    {ScreenKind::none},
    {ScreenKind::screen5, render_screen5, render_screen5},
    {ScreenKind::screen7, render_screen7, render_screen7},
    {ScreenKind::screen8, render_screen8, render_screen8},
    {ScreenKind::screen12, render_screen12, render_screen12},
    {ScreenKind::screen2, render_screen2},
    {ScreenKind::screen6, render_screen6, render_screen6},
    {ScreenKind::screen10, render_screen10, render_screen10},
    {ScreenKind::screen3, render_screen3},
});
static_assert(kRenderers.size() == kKindCount, "a renderer for every kind");

// Every kind but none is drawn, and drawn as a pair exactly when its row names page letters.
constexpr bool renderers_match_the_kinds() {
  for (std::size_t i = 0; i < kRenderers.size(); ++i) {
    const KindRenderer& row = kRenderers[i];
    if (static_cast<std::size_t>(row.kind) != i) return false;
    if (row.draws != (row.kind != ScreenKind::none)) return false;
    if (row.pairs != pairs_pages(row.kind)) return false;
  }
  return true;
}
static_assert(renderers_match_the_kinds(), "kRenderers is indexed by ScreenKind");

constexpr const KindRenderer& renderer_of(ScreenKind kind) {
  const auto row = static_cast<std::size_t>(kind);
  return kRenderers[row < kRenderers.size() ? row : 0];
}

}  // namespace

bool has_renderer(ScreenKind kind) { return renderer_of(kind).draws; }

bool render_picture(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
                    CarryState& carry, screen::Display& display, const MsxPalette& msx) {
  const KindRenderer& renderer = renderer_of(kind);
  if (!renderer.draws) return false;
  renderer.page(buffer, settings, msx, carry, display);
  return true;
}

bool render_interlaced(ScreenKind kind, const PagePair& pages, const ViewSettings& settings,
                       CarryState& carry, screen::Display& display, const MsxPalette& msx) {
  const KindRenderer& renderer = renderer_of(kind);
  if (!renderer.pairs) return false;
  renderer.pair(pages, settings, msx, carry, display);
  return true;
}

}  // namespace zelv::render

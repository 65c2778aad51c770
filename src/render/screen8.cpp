#include "render/decode.hpp"
#include "render/grey_rule.hpp"
#include "render/line_engine.hpp"
#include "render/render.hpp"
#include "render/spread.hpp"

namespace zelv::render {
namespace {

// Everything a SCREEN 8 byte becomes depends on the byte alone, so each plane is one table.

template <bool Curve>
constexpr int level6(int byte, int channel) {
  const auto b = static_cast<std::uint8_t>(byte);
  return expand_level<Curve>(channel == 0   ? screen8_red(b)
                             : channel == 1 ? screen8_green(b)
                                            : screen8_blue(b));
}

constexpr int grey_sum_of(int byte) {
  return grey_sum(level6<false>(byte, 0), level6<false>(byte, 1), level6<false>(byte, 2));
}

struct ColourSpread {
  lines::SpreadTable<> red, green, blue;
};
template <bool Curve>
constexpr ColourSpread make_colour_spread() {
  return {lines::make_spread_table([](int b) { return level6<Curve>(b, 0); }),
          lines::make_spread_table([](int b) { return level6<Curve>(b, 1); }),
          lines::make_spread_table([](int b) { return level6<Curve>(b, 2); })};
}
constexpr ColourSpread kColourSpread[2] = {make_colour_spread<false>(), make_colour_spread<true>()};

constexpr lines::SpreadTable<> kGreySpread =
    lines::make_spread_table([](int b) { return plain_grey(grey_sum_of(b)); });
constexpr lines::SpreadTable<> kQuotientSpread = lines::make_spread_table(
    [](int b) { return grey_quotient(static_cast<std::uint16_t>(grey_sum_of(b))); });
constexpr lines::SpreadTable<> kRemainderSpread = lines::make_spread_table(
    [](int b) { return grey_remainder(static_cast<std::uint16_t>(grey_sum_of(b))); });

struct Screen8Line {
  template <bool FixX, bool Curve>
  [[gnu::noinline]] static void colour_planes(const std::uint8_t* source, std::uint8_t* red,
                                              std::uint8_t* green, std::uint8_t* blue) {
    const ColourSpread& tables = kColourSpread[Curve];
    for (int k = 0; k < lines::kSourceWidth; k += 2) {
      const int a = source[k], b = source[k + 1];
      lines::put_pair<FixX>(red, k, tables.red, a, b);
      lines::put_pair<FixX>(green, k, tables.green, a, b);
      lines::put_pair<FixX>(blue, k, tables.blue, a, b);
    }
  }
  template <bool FixX>
  [[gnu::noinline]] static void grey_plane(const std::uint8_t* source, std::uint8_t* index) {
    lines::spread<FixX>(source, kGreySpread, index);
  }
  template <bool FixX>
  [[gnu::noinline]] static void grey_dither_planes(const std::uint8_t* source,
                                                   std::uint8_t* quotient,
                                                   std::uint8_t* remainder) {
    for (int k = 0; k < lines::kSourceWidth; k += 2) {
      const int a = source[k], b = source[k + 1];
      lines::put_pair<FixX>(quotient, k, kQuotientSpread, a, b);
      lines::put_pair<FixX>(remainder, k, kRemainderSpread, a, b);
    }
  }
  template <bool Curve>
  [[gnu::noinline]] static void colour_levels(const std::uint8_t* __restrict source,
                                              std::uint8_t* __restrict red,
                                              std::uint8_t* __restrict green,
                                              std::uint8_t* __restrict blue) {
    for (int k = 0; k < lines::kSourceWidth; ++k) {
      const std::uint8_t byte = source[k];
      red[k] = expand_level<Curve>(screen8_red(byte));
      green[k] = expand_level<Curve>(screen8_green(byte));
      blue[k] = expand_level<Curve>(screen8_blue(byte));
    }
  }
};

}  // namespace

void render_screen8(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette&,
                    CarryState& carry, screen::Display& display) {
  lines::draw_picture(Screen8Line{}, SinglePage(buffer, ScreenKind::screen8), settings, carry,
                      display);
}

void render_screen8(const PagePair& pages, const ViewSettings& settings, const MsxPalette&,
                    CarryState& carry, screen::Display& display) {
  lines::draw_picture(Screen8Line{}, InterlacedPages(pages.page0, pages.page1, ScreenKind::screen8),
                      settings, carry, display);
}

}  // namespace zelv::render

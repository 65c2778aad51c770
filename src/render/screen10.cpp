/*
 * Draws pictures that mix YJK pixels with palette pixels, told apart by bit 3 of each byte. A line
 * is first decoded as if it were all YJK, then an overlay replaces the levels of the palette
 * pixels in place. The overlay is a byte loop or a 16-byte vector version, picked by what the
 * processor offers, and the two must give equal results. Single and interlaced pictures share all
 * of this and differ only in the page source given to draw_picture.
 */
#include "render/decode.hpp"
#include "render/palette_pixels.hpp"
#include "render/render.hpp"
#include "render/yjk_line.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define ZELV_SHUFFLE_OVERLAY 1
#endif

namespace zelv::render {

// Widens the 16 colours once, so the overlays only look levels up. By the rule below, 5 becomes 20
// | 2 = 22 and 7 becomes 28 | 3 = 31.
PalettePixels::PalettePixels(const MsxPalette& msx) {
  // (v << 2) | (v >> 1) on 3 bits is the SCREEN 8 rule.
  const auto widen = [](unsigned v) {
    return static_cast<std::uint8_t>(level_of_3_bits(static_cast<int>(v)));
  };
  for (int e = 0; e < 16; ++e) {
    const MsxColour& colour = msx[static_cast<std::size_t>(e)];
    red[e] = widen(colour.red & 7u);
    green[e] = widen(colour.green & 7u);
    blue[e] = widen(colour.blue & 7u);
  }
}

// Byte 0xA8 has bit 3 set, so its pixel takes entry 10; 0xA7 has it clear and leaves the three
// levels as they were.
void overlay_plain(const std::uint8_t* source, const PalettePixels& palette, std::uint8_t* red,
                   std::uint8_t* green, std::uint8_t* blue) {
  for (int i = 0; i < lines::kSourceWidth; ++i) {
    const std::uint8_t byte = source[i];
    const auto keep = static_cast<std::uint8_t>((byte & 8) ? 0x00 : 0xFF);
    const int e = byte >> 4;
    red[i] = static_cast<std::uint8_t>((red[i] & keep) | (palette.red[e] & ~keep));
    green[i] = static_cast<std::uint8_t>((green[i] & keep) | (palette.green[e] & ~keep));
    blue[i] = static_cast<std::uint8_t>((blue[i] & keep) | (palette.blue[e] & ~keep));
  }
}

namespace {

#ifdef ZELV_SHUFFLE_OVERLAY
// Compiled for SSSE3 whatever the rest of the build targets, so it may be called only after
// has_ssse3() says yes. It steps by 16 pixels, which needs a line width that is a multiple of 16.
[[gnu::target("ssse3")]] void overlay_shuffle(const std::uint8_t* source,
                                              const PalettePixels& palette, std::uint8_t* red,
                                              std::uint8_t* green, std::uint8_t* blue) {
  // These loads fault on an address that is not 16-byte aligned, so the palette's arrays must keep
  // that alignment.
  const __m128i pr = _mm_load_si128(reinterpret_cast<const __m128i*>(palette.red));
  const __m128i pg = _mm_load_si128(reinterpret_cast<const __m128i*>(palette.green));
  const __m128i pb = _mm_load_si128(reinterpret_cast<const __m128i*>(palette.blue));
  const __m128i low_nibbles = _mm_set1_epi8(0x0F), attribute = _mm_set1_epi8(8);
  const auto blend = [](std::uint8_t* at, __m128i take, __m128i with) {
    auto* p = reinterpret_cast<__m128i*>(at);
    const __m128i old = _mm_loadu_si128(p);
    _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(take, with), _mm_andnot_si128(take, old)));
  };
  for (int i = 0; i < lines::kSourceWidth; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
    // The shift works on 16-bit lanes and drags in bits of the neighbouring byte: 0x3FA8 becomes
    // 0x03FA, and the mask cuts its low byte 0xFA to entry 0x0A.
    const __m128i entry = _mm_and_si128(_mm_srli_epi16(bytes, 4), low_nibbles);
    const __m128i take = _mm_cmpeq_epi8(_mm_and_si128(bytes, attribute), attribute);
    blend(red + i, take, _mm_shuffle_epi8(pr, entry));
    blend(green + i, take, _mm_shuffle_epi8(pg, entry));
    blend(blue + i, take, _mm_shuffle_epi8(pb, entry));
  }
}
#endif

// The SCREEN 12 levels of every pixel, then the palette pixels' over them: J and K come from the
// whole group either way, and a YJK pixel's Y is still byte >> 3.
struct YjkOrPalette {
  PalettePixels palette;
  PaletteOverlay overlay;

  yjk::LineLevels5 operator()(const std::uint8_t* source) const {
    yjk::LineLevels5 v(source);
    overlay(source, palette, v.red, v.green, v.blue);
    return v;
  }
};

}  // namespace

#ifdef ZELV_SHUFFLE_OVERLAY
// Asked once, when a SCREEN 10 picture first needs it: the compiler's own feature test links a
// start-up constructor that runs CPUID in every process, costly on a virtual machine.
static bool has_ssse3() {
  static const bool ssse3 = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid returns 0 where leaf 1 is not supported, which counts as no SSSE3.
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_SSSE3) != 0;
  }();
  return ssse3;
}
#endif

PaletteOverlay best_overlay() {
#ifdef ZELV_SHUFFLE_OVERLAY
  if (has_ssse3()) return overlay_shuffle;
#endif
  return overlay_plain;
}

void render_screen10(const ImageBuffer& buffer, const ViewSettings& settings, const MsxPalette& msx,
                     CarryState& carry, screen::Display& display) {
  // The palette and the overlay are settled here once a picture, not once a line.
  const yjk::FiveBitLine<YjkOrPalette> kind{{PalettePixels(msx), best_overlay()}};
  lines::draw_picture(kind, SinglePage(buffer, ScreenKind::screen10), settings, carry, display);
}

void render_screen10(const PagePair& pages, const ViewSettings& settings, const MsxPalette& msx,
                     CarryState& carry, screen::Display& display) {
  const yjk::FiveBitLine<YjkOrPalette> kind{{PalettePixels(msx), best_overlay()}};
  lines::draw_picture(kind, InterlacedPages(pages.page0, pages.page1, ScreenKind::screen10),
                      settings, carry, display);
}

}  // namespace zelv::render

#include "render/decode.hpp"
#include "render/reduce_lines.hpp"
#include "render/render.hpp"

namespace zelv::render {
namespace {

struct Screen12Line {
  static void decode(const std::uint8_t* source, const lines::ExpandTable& expand,
                     lines::LineLevels& levels) {
    for (int k = 0; k < lines::kSourceWidth; k += 4) {
      const ColourDifference d =
          group_difference(source[k], source[k + 1], source[k + 2], source[k + 3]);
      for (int i = k; i < k + 4; ++i) {
        const Levels pixel = yjk_levels(source[i] >> 3, d);
        levels.red[i] = expand[static_cast<std::size_t>(pixel.red)];
        levels.green[i] = expand[static_cast<std::size_t>(pixel.green)];
        levels.blue[i] = expand[static_cast<std::size_t>(pixel.blue)];
      }
    }
  }
};

}  // namespace

void render_screen12(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
                     display::Display& display) {
  lines::draw_picture<Screen12Line>(buffer, settings, carry, display);
}

}  // namespace zelv::render

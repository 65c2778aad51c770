#include "render/decode.hpp"
#include "render/reduce_lines.hpp"
#include "render/render.hpp"

namespace zelv::render {
namespace {

struct ChannelTables {
  std::array<std::uint8_t, 256> red, green, blue;
};

constexpr ChannelTables make_channel_tables() {
  ChannelTables tables{};
  for (int byte = 0; byte < 256; ++byte) {
    const Levels levels = screen8_levels(static_cast<std::uint8_t>(byte));
    tables.red[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(levels.red);
    tables.green[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(levels.green);
    tables.blue[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(levels.blue);
  }
  return tables;
}
constexpr ChannelTables kChannels = make_channel_tables();

struct Screen8Line {
  static void decode(const std::uint8_t* source, const lines::ExpandTable& expand,
                     lines::LineLevels& levels) {
    for (int k = 0; k < lines::kSourceWidth; ++k) {
      const std::uint8_t byte = source[k];
      levels.red[k] = expand[kChannels.red[byte]];
      levels.green[k] = expand[kChannels.green[byte]];
      levels.blue[k] = expand[kChannels.blue[byte]];
    }
  }
};

}  // namespace

void render_screen8(const ImageBuffer& buffer, const ViewSettings& settings, CarryState& carry,
                    display::Display& display) {
  lines::draw_picture<Screen8Line>(buffer, settings, carry, display);
}

}  // namespace zelv::render

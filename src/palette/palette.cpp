#include "palette/palette.hpp"

namespace zelv::palette {

RgbTable table_colours(std::span<const std::uint8_t, kPaletteTableSize>, std::size_t) { return {}; }
RgbTable fixed_colours(std::int16_t) { return {}; }
void apply_colours(const RgbTable& colours, display::Display& display) {
  for (int i = 0; i < 16; ++i) {
    display.set_palette_entry(static_cast<std::int16_t>(i),
                              colours[3 * i] + 256u * colours[3 * i + 1] + 65536u * colours[3 * i + 2]);
  }
}
std::string palette_file_name(const std::string& base_name, char kind_character) {
  return base_name + ".PL" + kind_character;
}
std::string rgb_file_name(const std::string& base_name) { return base_name + ".rgb"; }
std::optional<std::size_t> read_palette_file(const std::string&, std::span<std::uint8_t>) {
  return std::nullopt;
}
RgbFileResult write_rgb_file(const std::string&, const RgbTable&) { return RgbFileResult::written; }

}  // namespace zelv::palette

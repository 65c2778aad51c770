#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "format/dump.hpp"
#include "format/settings.hpp"
#include "palette/palette.hpp"
#include "render/render.hpp"
#include "sample_dumps.hpp"
#include "screen/display.hpp"

namespace zelv::testing {

// The settings that switch letters give (x, y, p, d, m, n, f); "-" for none. nullopt for a
// letter that is no switch of these.
inline std::optional<ViewSettings> settings_from_switches(std::string_view letters) {
  ViewSettings settings;
  if (letters == "-") return settings;
  for (const char c : letters) {
    switch (c) {
      case 'x':
        settings.fix_x_ratio = false;
        break;
      case 'y':
        settings.fix_y_ratio = false;
        break;
      case 'p':
        settings.fix_x_ratio = settings.fix_y_ratio = false;
        break;
      case 'd':
        settings.error_carry = true;
        break;
      case 'm':
        settings.mono_mode = MonoMode::plain_grey;
        break;
      case 'n':
        settings.mono_mode = MonoMode::dithered_grey;
        break;
      case 'f':
        settings.use_level_curve = false;
        break;
      default:
        return std::nullopt;
    }
  }
  return settings;
}

inline ScreenKind kind_of_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? ScreenKind::none
                                       : kind_from_extension(name.substr(dot + 1));
}

// Shows one generated sample as the viewer does when no palette file lies beside it: the dump
// over a zero-filled buffer, the palette from its own table (as far as the dump holds it) or the
// fixed one, the screen filled with index 0, then the kind's renderer. False for an unknown name.
inline bool draw_sample(std::string_view name, const ViewSettings& settings,
                        render::CarryState& carry, screen::Display& display) {
  const auto bytes = samples::sample_named(name);
  if (!bytes) return false;
  auto buffer = std::make_unique<ImageBuffer>();
  std::copy_n(bytes->begin(), std::min(bytes->size(), buffer->size()), buffer->begin());

  const ScreenKind kind = kind_of_name(name);
  if (has_own_palette(kind)) {
    const std::size_t offset = layout_of(kind).palette_table_offset;
    const std::size_t supplied =
        bytes->size() > offset ? std::min(bytes->size() - offset, palette::kPaletteTableSize) : 0;
    const std::span<const std::uint8_t, palette::kPaletteTableSize> table(
        buffer->data() + offset, palette::kPaletteTableSize);
    palette::apply_colours(palette::table_colours(table, supplied), display);
  } else {
    palette::apply_colours(palette::fixed_colours(settings.mono_mode), display);
  }

  display.set_color(0);
  display.fill_rect(3, 0, 0, screen::kScreenWidth - 1, screen::kScreenHeight - 1);
  render::render_picture(kind, *buffer, settings, carry, display);
  return true;
}

}  // namespace zelv::testing

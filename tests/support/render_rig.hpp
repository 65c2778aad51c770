#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "format/dump.hpp"
#include "format/settings.hpp"
#include "render/reduce.hpp"
#include "screen/display.hpp"
#include "support/scripted_front_end.hpp"

// What the renderer tests draw into: a display over scripted keys, its screen filled with index
// 0 as the viewer leaves it before a picture.
namespace zelv::testing {

struct RenderRig {
  explicit RenderRig(std::deque<std::pair<int, std::uint8_t>> script = {})
      : keys(std::move(script)) {
    display.set_color(0);
    display.fill_rect(3, 0, 0, screen::kScreenWidth - 1, screen::kScreenHeight - 1);
  }
  int at(int x, int y) const { return display.screen().pixels[y * screen::kScreenWidth + x]; }

  ScriptedFrontEnd keys;
  screen::Display display{keys};
  render::CarryState carry;
};

inline ViewSettings corrections(bool fix_x, bool fix_y) {
  ViewSettings s;
  s.fix_x_ratio = fix_x;
  s.fix_y_ratio = fix_y;
  return s;
}

inline std::unique_ptr<ImageBuffer> zero_buffer() { return std::make_unique<ImageBuffer>(); }

}  // namespace zelv::testing

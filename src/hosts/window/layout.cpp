#include "hosts/window/layout.hpp"

#include <algorithm>

#include "screen/screen_model.hpp"

namespace zelv::hosts {

using screen::kScreenHeight;
using screen::kScreenWidth;

int window_scale(int usable_width, int usable_height) {
  return std::max(1, std::min(usable_width / kScreenWidth, usable_height / kScreenHeight));
}

SDL_Rect letterbox(int width, int height) {
  SDL_Rect area{0, 0, width, height};
  if (width * kScreenHeight > height * kScreenWidth) {
    area.w = height * kScreenWidth / kScreenHeight;
  } else {
    area.h = width * kScreenHeight / kScreenWidth;
  }
  area.x = (width - area.w) / 2;
  area.y = (height - area.h) / 2;
  return area;
}

}  // namespace zelv::hosts

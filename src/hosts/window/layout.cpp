#include "hosts/window/layout.hpp"

#include <algorithm>

#include "screen/screen_model.hpp"

namespace zelv::hosts {

using screen::kScreenHeight;
using screen::kScreenWidth;

int window_scale(int usable_width, int usable_height, int shown_height) {
  return std::max(1, std::min(usable_width / kScreenWidth, usable_height / shown_height));
}

SDL_Rect letterbox(int width, int height, int shown_height) {
  SDL_Rect area{0, 0, width, height};
  if (width * shown_height > height * kScreenWidth) {
    area.w = height * kScreenWidth / shown_height;
  } else {
    area.h = width * shown_height / kScreenWidth;
  }
  area.x = (width - area.w) / 2;
  area.y = (height - area.h) / 2;
  return area;
}

SDL_Rect whole_scale_area(int width, int height) {
  const int scale = std::min(width / kScreenWidth, height / kScreenHeight);
  if (scale < 1) return letterbox(width, height);
  const int w = kScreenWidth * scale;
  const int h = kScreenHeight * scale;
  return {(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace zelv::hosts

namespace zelv::hosts {

SDL_Point sharp_scales(const SDL_Rect& area) {
  return {std::max(1, area.w / kScreenWidth), std::max(1, area.h / kScreenHeight)};
}

}  // namespace zelv::hosts

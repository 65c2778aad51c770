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

SDL_Rect whole_scale_area(int width, int height) {
  const int scale = std::min(width / kScreenWidth, height / kScreenHeight);
  if (scale < 1) return letterbox(width, height);
  const int w = kScreenWidth * scale;
  const int h = kScreenHeight * scale;
  return {(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace zelv::hosts

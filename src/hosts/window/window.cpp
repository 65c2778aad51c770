// The screen in a desktop window, keys from that window.
#include "hosts/window/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "hosts/window/layout.hpp"
#include "hosts/window/library_pinning.hpp"
#include "hosts/window/title.hpp"
#include "hosts/window/video_session.hpp"
#include "hosts/window/window_front_end.hpp"
#include "hosts/window/x11_guard.hpp"
#include "screen/composite.hpp"

namespace zelv::hosts {

using screen::compose_screen;
using screen::composed_palette;
using screen::Font;
using screen::FrontEnd;
using screen::kPixelCount;
using screen::kScreenHeight;
using screen::kScreenWidth;
using screen::ScreenModel;
using Clock = std::chrono::steady_clock;

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(std::string& error, bool square_pixels) {
  if (!VideoSession::start(error)) return nullptr;
  std::unique_ptr<WindowFrontEnd> window(new WindowFrontEnd(square_pixels));
  if (!window->create(error)) return nullptr;
  return window;
}

bool WindowFrontEnd::create(std::string& error) {
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int shown_height = square_pixels_ ? kScreenHeight : kMonitorHeight;
  const int scale = window_scale(usable.w, usable.h, shown_height);
  first_scale_ = scale;
  largest_scale_ = scale;

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  window_ =
      SDL_CreateWindow("ZELV", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       shown_height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, shown_height / 4);
  // On X11 the screen is scaled in software and put up through shared memory: a 640x400 picture
  // needs no GPU, and this starts in half the time it takes to bring up a GL driver. Elsewhere
  // (Wayland has no such path in SDL) the usual renderer serves.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  }
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (texture_ == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // Only now: a renderer may have replaced the desktop's window with one that suits it.
  X11Guard::watch(window_);

  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
    frame_ = std::chrono::microseconds(1000000 / mode.refresh_rate);
  }
  font_ = Font::open_installed();
  SDL_StartTextInput();
  return true;
}

WindowFrontEnd::~WindowFrontEnd() {
  keep_libraries_loaded();
  if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  X11Guard::settle();
  VideoSession::stop();
}

void WindowFrontEnd::entry_started(std::string_view path) {
  const std::string title = window_title(path);
  SDL_SetWindowTitle(window_, title.c_str());
  drawing_ = true;
  // Its blank start is not worth a frame: the picture is shown when complete, or once drawing
  // takes longer than a frame.
  last_shown_ = Clock::now();
}

void WindowFrontEnd::walk_position(std::string_view position) {
  const std::string title = marked_title(position);
  SDL_SetWindowTitle(window_, title.c_str());
}

void WindowFrontEnd::picture_complete(const ScreenModel& screen) {
  drawing_ = false;
  take_events();
  if (!closed_) show(screen);
}

void WindowFrontEnd::finish(const ScreenModel&) { finishing_ = true; }

// The desktop's own fullscreen, at the desktop's resolution: no mode change to undo.
void WindowFrontEnd::toggle_fullscreen() {
  if (closed_) return;
  const bool full = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = full;
  if (shown_) present();
}

void WindowFrontEnd::change_size(WindowSize size) {
  if (closed_ || fullscreen_) return;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const int shown_height = square_pixels_ ? kScreenHeight : kMonitorHeight;
  const SDL_Rect area = letterbox(width, height, shown_height);
  // A window between two scales goes to the next one its way.
  const int below = std::max(1, area.w / kScreenWidth);
  const bool whole = area.w == below * kScreenWidth;
  int scale = first_scale_;
  if (size == WindowSize::bigger) scale = std::min(largest_scale_, below + 1);
  if (size == WindowSize::smaller) scale = std::max(1, whole ? below - 1 : below);
  SDL_SetWindowSize(window_, kScreenWidth * scale, shown_height * scale);
  if (shown_) present();
}

void WindowFrontEnd::show(const ScreenModel& screen) {
  compose_screen(screen, font_.get(), std::span<std::uint8_t, kPixelCount>(composed_));
  const auto colours = composed_palette(screen.palette);
  std::array<std::uint32_t, 17> lookup{};
  for (std::size_t i = 0; i < lookup.size(); ++i) {
    lookup[i] = (std::uint32_t{colours[i].red} << 16) | (std::uint32_t{colours[i].green} << 8) |
                colours[i].blue;
  }
  for (std::size_t i = 0; i < kPixelCount; ++i) rgb_[i] = lookup[composed_[i]];
  SDL_UpdateTexture(texture_, nullptr, rgb_.data(), kScreenWidth * 4);
  // Hidden until there is something to see, so the desktop never shows an empty window.
  if (!shown_) {
    shown_ = true;
    SDL_ShowWindow(window_);
  }
  present();
  last_shown_ = Clock::now();
}

void WindowFrontEnd::present() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (square_pixels_) {
    const SDL_Rect area =
        fullscreen_ ? whole_scale_area(width, height) : letterbox(width, height, kScreenHeight);
    SDL_RenderCopy(renderer_, texture_, nullptr, &area);
  } else {
    copy_sharp(letterbox(width, height, kMonitorHeight));
  }
  SDL_RenderPresent(renderer_);
}

void WindowFrontEnd::copy_sharp(const SDL_Rect& area) {
  const SDL_Point scales = sharp_scales(area);
  const SDL_Point size{kScreenWidth * scales.x, kScreenHeight * scales.y};
  if (size.x == area.w && size.y == area.h) {
    SDL_RenderCopy(renderer_, texture_, nullptr, &area);
    return;
  }
  if (sharp_ == nullptr || size.x != sharp_size_.x || size.y != sharp_size_.y) {
    if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
    sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET,
                               size.x, size.y);
    sharp_size_ = size;
    if (sharp_ != nullptr) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
  }
  // A renderer without targets shows the screen with nearest pixels all the same.
  if (sharp_ == nullptr || SDL_SetRenderTarget(renderer_, sharp_) != 0) {
    SDL_RenderCopy(renderer_, texture_, nullptr, &area);
    return;
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, sharp_, nullptr, &area);
}

bool window_available() {
  if (!desktop_in_environment()) return false;
  std::string ignored;
  return VideoSession::start(ignored);
}

std::unique_ptr<FrontEnd> make_window_front_end(std::string& error, bool square_pixels) {
  return WindowFrontEnd::open(error, square_pixels);
}

}  // namespace zelv::hosts

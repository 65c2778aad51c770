#pragma once

#include <SDL_rect.h>

// Where the 640x400 screen goes in the window.
namespace zelv::hosts {

// The largest whole scale of the screen that fits the desktop's usable area, at least 1.
int window_scale(int usable_width, int usable_height);

// The largest 16:10 area of a window's output, centred: the rest stays black.
SDL_Rect letterbox(int width, int height);

// Fullscreen: the screen at the largest whole scale that fits, centred; the letterbox when even
// one does not.
SDL_Rect whole_scale_area(int width, int height);

}  // namespace zelv::hosts

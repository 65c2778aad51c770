#pragma once

#include <SDL_rect.h>

// Where the 640x400 screen goes in the window.
namespace zelv::hosts {

// The PC-98 showed its 640 by 400 on a 4:3 monitor: each row 1.2 times as tall as a column is
// wide, the screen as 640 by 480 square pixels.
inline constexpr int kMonitorHeight = 480;

// The largest whole scale of the screen, `shown_height` rows tall, that fits the desktop's
// usable area, at least 1.
int window_scale(int usable_width, int usable_height, int shown_height = 400);

// The largest area of a window's output with the screen's shape (640 by `shown_height`),
// centred: the rest stays black.
SDL_Rect letterbox(int width, int height, int shown_height = 400);

// The whole scales of the screen's columns and rows at or below `area`'s: what the screen is
// scaled up to with nearest pixels before it is filtered to `area`.
SDL_Point sharp_scales(const SDL_Rect& area);

// Fullscreen: the screen at the largest whole scale that fits, centred; the letterbox when even
// one does not.
SDL_Rect whole_scale_area(int width, int height);

}  // namespace zelv::hosts

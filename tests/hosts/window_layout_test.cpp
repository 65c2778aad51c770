// Where the screen goes in the window, without a window.
#include <gtest/gtest.h>

#include "hosts/window/layout.hpp"

namespace zelv {
namespace {

TEST(WindowLayout, OpensAtTheLargestWholeScaleThatFits) {
  struct Case {
    int width, height, scale;
  };
  for (const Case& c : {Case{1920, 1200, 3}, Case{1920, 1199, 2}, Case{1600, 1000, 2},
                        Case{1279, 1200, 1}, Case{3840, 1000, 2}, Case{1280, 4000, 2},
                        Case{640, 400, 1}, Case{300, 200, 1}, Case{0, 0, 1}}) {
    EXPECT_EQ(hosts::window_scale(c.width, c.height), c.scale) << c.width << "x" << c.height;
  }
}

TEST(WindowLayout, LetterboxIsTheLargestCentredSixteenToTenArea) {
  struct Case {
    int width, height;
    SDL_Rect area;
  };
  for (const Case& c : {
           Case{640, 400, {0, 0, 640, 400}},
           Case{1600, 800, {160, 0, 1280, 800}},   // wider: bars left and right
           Case{1280, 1000, {0, 100, 1280, 800}},  // taller: bars above and below
           Case{1000, 700, {0, 37, 1000, 625}},    // an odd bar: the extra row goes below
           Case{641, 400, {0, 0, 640, 400}},       // one column to spare
           Case{0, 0, {0, 0, 0, 0}},               // no output at all
       }) {
    const SDL_Rect got = hosts::letterbox(c.width, c.height);
    EXPECT_TRUE(got.x == c.area.x && got.y == c.area.y && got.w == c.area.w && got.h == c.area.h)
        << c.width << "x" << c.height << " gives " << got.w << "x" << got.h << " at " << got.x
        << "," << got.y;
  }
}

}  // namespace
}  // namespace zelv

#pragma once

#include "output/png.hpp"

namespace zelv::output {

// The largest picture a fit accepts as SIZE: far beyond any thumbnail, small enough that the
// area sums cannot overflow.
inline constexpr int kMaxFitSize = 4096;

// Scales `image` down to fit size x size, aspect kept, each new pixel the average of the area it
// covers; the result is 8-bit RGB. A picture that already fits is left as it is.
void fit_picture(PngImage& image, int size);

}  // namespace zelv::output

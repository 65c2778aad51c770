#include "screen/pixel_plane.hpp"

#include <cstring>
#include <new>

namespace zelv::screen {
namespace {

std::uint8_t* zeroed_pixels() {
  auto* pixels = static_cast<std::uint8_t*>(std::calloc(kPixelCount, 1));
  if (pixels == nullptr) throw std::bad_alloc();
  return pixels;
}

}  // namespace

PixelPlane::PixelPlane() : pixels_(zeroed_pixels()) {}

PixelPlane::PixelPlane(const PixelPlane& other) : PixelPlane() { *this = other; }

PixelPlane& PixelPlane::operator=(const PixelPlane& other) {
  if (this == &other) return *this;
  if (other.written_) {
    std::memcpy(data(), other.data(), kPixelCount);
  } else {
    clear();
  }
  return *this;
}

void PixelPlane::fill(std::uint8_t index) { std::memset(data(), index, kPixelCount); }

void PixelPlane::clear() {
  if (!written_) return;
  std::memset(pixels_.get(), 0, kPixelCount);
  written_ = false;
}

bool operator==(const PixelPlane& a, const PixelPlane& b) {
  return std::memcmp(a.data(), b.data(), kPixelCount) == 0;
}

}  // namespace zelv::screen

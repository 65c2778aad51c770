#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace zelv::screen {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;
inline constexpr std::size_t kPixelCount = std::size_t{kScreenWidth} * kScreenHeight;

// The graphics plane: palette indices 0..15, row by row. Its pages come zeroed from calloc and
// are left alone until something draws: a screen nobody sees costs no page of its own. Every
// mutable access counts as a write, so that clear() zeroes it only when something may be there.
class PixelPlane {
 public:
  PixelPlane();
  PixelPlane(const PixelPlane& other);
  PixelPlane& operator=(const PixelPlane& other);
  ~PixelPlane() = default;

  static constexpr std::size_t size() { return kPixelCount; }
  std::uint8_t* data() {
    written_ = true;
    return pixels_.get();
  }
  const std::uint8_t* data() const { return pixels_.get(); }
  std::uint8_t* begin() { return data(); }
  std::uint8_t* end() { return data() + kPixelCount; }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + kPixelCount; }
  std::uint8_t& operator[](std::size_t i) { return data()[i]; }
  std::uint8_t operator[](std::size_t i) const { return pixels_[i]; }

  void fill(std::uint8_t index);
  // All zero again; nothing is touched when nothing was written since.
  void clear();
  bool written() const { return written_; }

  friend bool operator==(const PixelPlane& a, const PixelPlane& b);

 private:
  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t[], Free> pixels_;
  bool written_ = false;
};

}  // namespace zelv::screen

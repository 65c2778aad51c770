#pragma once

// Pictures of the window and of the screen it should show, and how they differ.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/png_read.hpp"

namespace zelv::testing {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* at(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
  }
};

// A binary PPM as ImageMagick's import writes it; empty when it is none.
inline Image read_ppm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  auto number = [&in] {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    int value = 0;
    in >> value;
    return value;
  };
  Image image;
  image.width = number();
  image.height = number();
  const int max = number();
  in.get();
  if (magic != "P6" || max != 255 || image.width <= 0 || image.height <= 0) return {};
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()),
          static_cast<std::streamsize>(image.rgb.size()));
  if (!in) return {};
  return image;
}

// A snapshot PNG as the colours it shows; empty when it is no 640x400 one.
inline Image read_snapshot(const std::filesystem::path& path) {
  const DecodedPng png = read_png(path);
  Image image;
  if (!png.ok || png.width != 640 || png.height != 400) return image;
  image.width = 640;
  image.height = 400;
  for (const std::uint8_t index : png.indices) {
    const auto& colour = index < png.palette.size() ? png.palette[index] : png.palette.at(0);
    image.rgb.insert(image.rgb.end(), colour.begin(), colour.end());
  }
  return image;
}

inline std::string colour_text(const std::uint8_t* p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Empty when `shot` is `screen` drawn `scale` times larger from (left, top), black around it.
inline std::string differences(const Image& shot, const Image& screen, int scale, int left,
                               int top) {
  if (shot.width == 0 || screen.width == 0) return "no picture to compare";
  static constexpr std::uint8_t kBlack[3] = {0, 0, 0};
  long count = 0;
  std::string first;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const int sx = (x - left) / scale;
      const int sy = (y - top) / scale;
      const bool inside = x >= left && y >= top && sx < screen.width && sy < screen.height;
      const std::uint8_t* want = inside ? screen.at(sx, sy) : kBlack;
      const std::uint8_t* got = shot.at(x, y);
      if (std::equal(want, want + 3, got)) continue;
      if (count++ == 0) {
        first = "at (" + std::to_string(x) + "," + std::to_string(y) + ") the window shows " +
                colour_text(got) + ", expected " + colour_text(want);
      }
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " of " + std::to_string(shot.width * shot.height) +
         " pixels differ; first " + first;
}

}  // namespace zelv::testing

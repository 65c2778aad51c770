#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace zelv::testing {

// A PNG as libpng decodes it: the raw indices of an indexed image and its palette.
struct DecodedPng {
  bool ok = false;
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = -1;
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::vector<std::uint8_t> indices;  // one byte per pixel
};

// libpng reports errors by longjmp: nothing here may need cleaning up after one but libpng's own.
inline bool decode_png(FILE* file, DecodedPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.bit_depth = png_get_bit_depth(png, info);
  out.colour_type = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count)) {
    for (int i = 0; i < count; ++i) {
      out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    }
  }
  if (out.bit_depth < 8) png_set_packing(png);
  out.indices.resize(static_cast<std::size_t>(out.width) * out.height);
  std::vector<png_bytep> rows(out.height);
  for (std::uint32_t y = 0; y < out.height; ++y) rows[y] = &out.indices[y * out.width];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

inline DecodedPng read_png(const std::filesystem::path& path) {
  DecodedPng out;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  out.ok = decode_png(file, out);
  std::fclose(file);
  if (!out.ok) return DecodedPng{};
  return out;
}

}  // namespace zelv::testing

#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

// The tests' one PNG reader: what libpng makes of a file or of bytes in memory.
namespace zelv::testing {

using PngRgb = std::array<std::uint8_t, 3>;

struct DecodedPng {
  bool ok = false;
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = -1;
  std::vector<PngRgb> palette;
  std::vector<std::uint8_t> indices;  // an indexed image's raw indices, one byte per pixel
  std::vector<std::uint8_t> rgb;      // every image as 8-bit red, green, blue, row by row

  PngRgb at(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

namespace detail {

struct PngSource {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// Header, palette and raw indices. libpng reports errors by longjmp: nothing here may need
// cleaning up after one but libpng's own.
inline bool decode_indexed(PngSource& source, DecodedPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(p));
    if (s->at + length > s->bytes.size()) png_error(p, "short");
    std::memcpy(data, s->bytes.data() + s->at, length);
    s->at += length;
  });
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
  if (out.colour_type == PNG_COLOR_TYPE_PALETTE) {
    if (out.bit_depth < 8) png_set_packing(png);
    out.indices.resize(static_cast<std::size_t>(out.width) * out.height);
    std::vector<png_bytep> rows(out.height);
    for (std::uint32_t y = 0; y < out.height; ++y) rows[y] = &out.indices[y * out.width];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

inline bool decode_rgb(std::span<const std::uint8_t> bytes, DecodedPng& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

}  // namespace detail

// Not ok, and nothing filled in, when libpng cannot read all of it.
inline DecodedPng decode_png(std::span<const std::uint8_t> bytes) {
  DecodedPng out;
  detail::PngSource source{bytes};
  if (!detail::decode_indexed(source, out) || !detail::decode_rgb(bytes, out)) return {};
  out.ok = true;
  return out;
}

inline DecodedPng read_png(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  return decode_png(bytes);
}

}  // namespace zelv::testing

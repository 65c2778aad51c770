#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct libdeflate_compressor;

namespace zelv::hosts {

using PngColour = std::array<std::uint8_t, 3>;

// Fast enough to keep up with the viewing loop; dithered pictures gain little from more effort.
inline constexpr int kDefaultPngLevel = 1;

// Encodes 8-bit indexed (colour type 3) PNGs, reusing its buffers and compressor from one
// picture to the next. Not shared between threads.
class PngEncoder {
 public:
  explicit PngEncoder(int level = kDefaultPngLevel);
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // The file's bytes, valid until the next call.
  std::span<const std::uint8_t> encode(std::span<const std::uint8_t> indices, int width, int height,
                                       std::span<const PngColour> palette);

 private:
  void filter_rows(std::span<const std::uint8_t> indices, int width, int height);
  void put_chunk(const char (&type)[5], std::span<const std::uint8_t> data);

  libdeflate_compressor* compressor_;
  std::vector<std::uint8_t> raw_;
  std::vector<std::uint8_t> compressed_;
  std::vector<std::uint8_t> out_;
};

std::vector<std::uint8_t> encode_indexed_png(std::span<const std::uint8_t> indices, int width,
                                             int height, std::span<const PngColour> palette,
                                             int level = kDefaultPngLevel);

}  // namespace zelv::hosts

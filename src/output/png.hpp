#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "format/colour.hpp"

struct libdeflate_compressor;

namespace zelv::output {

// Fast enough to keep up with the viewing loop; dithered pictures gain little from more effort.
inline constexpr int kDefaultPngLevel = 1;

enum class PngColourType : std::uint8_t { rgb = 2, indexed = 3 };

// An image as a PNG holds it: rows of packed pixels, the leftmost in the highest bits.
struct PngImage {
  int width = 0;
  int height = 0;
  int bit_depth = 8;  // 4 or 8 for indexed; 8 for rgb
  PngColourType type = PngColourType::indexed;
  std::vector<std::uint8_t> rows;  // height x row_bytes()
  std::vector<Rgb8> palette;       // indexed only

  std::size_t row_bytes() const {
    const int channels = type == PngColourType::rgb ? 3 : 1;
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(channels * bit_depth) + 7) /
           8;
  }
};

// Bytes that grow without being cleared, for buffers written whole before they are read.
class ScratchBytes {
 public:
  // Room for `size` bytes; what was there may be lost.
  std::uint8_t* take(std::size_t size) {
    if (size > capacity_) {
      bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
      capacity_ = size;
    }
    return bytes_.get();
  }
  const std::uint8_t* data() const { return bytes_.get(); }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t capacity_ = 0;
};

// Encodes PNGs, reusing its buffers and compressor from one picture to the next. Not shared
// between threads.
class PngEncoder {
 public:
  explicit PngEncoder(int level = kDefaultPngLevel);
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // The file's bytes, valid until the next call.
  std::span<const std::uint8_t> encode(const PngImage& image);
  // 8-bit indexed.
  std::span<const std::uint8_t> encode(std::span<const std::uint8_t> indices, int width, int height,
                                       std::span<const Rgb8> palette);

 private:
  std::span<const std::uint8_t> encode(std::span<const std::uint8_t> rows, std::size_t row_bytes,
                                       int height, const std::uint8_t (&header)[13],
                                       std::span<const Rgb8> palette);
  std::span<const std::uint8_t> filter_rows(std::span<const std::uint8_t> rows,
                                            std::size_t row_bytes, int height);
  std::uint8_t* put_image_data(std::uint8_t* chunk, std::span<const std::uint8_t> raw);

  libdeflate_compressor* compressor_;
  ScratchBytes raw_;
  ScratchBytes out_;
};

std::vector<std::uint8_t> encode_indexed_png(std::span<const std::uint8_t> indices, int width,
                                             int height, std::span<const Rgb8> palette,
                                             int level = kDefaultPngLevel);

}  // namespace zelv::output

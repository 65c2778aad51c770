#include "output/png.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace zelv::output {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;
constexpr std::uint8_t kBitDepth = 8;

void put_u32(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 24);
  at[1] = static_cast<std::uint8_t>(v >> 16);
  at[2] = static_cast<std::uint8_t>(v >> 8);
  at[3] = static_cast<std::uint8_t>(v);
}

constexpr std::size_t kChunkFrame = 12;  // length, type, CRC

// Frames the `size` bytes already at `chunk` + 8; the end of the chunk.
std::uint8_t* close_chunk(std::uint8_t* chunk, const char (&type)[5], std::size_t size) {
  put_u32(chunk, static_cast<std::uint32_t>(size));
  std::memcpy(chunk + 4, type, 4);
  put_u32(chunk + 8 + size, static_cast<std::uint32_t>(libdeflate_crc32(0, chunk + 4, 4 + size)));
  return chunk + kChunkFrame + size;
}

std::uint8_t* put_chunk(std::uint8_t* chunk, const char (&type)[5],
                        std::span<const std::uint8_t> data) {
  if (!data.empty()) std::memcpy(chunk + 8, data.data(), data.size());
  return close_chunk(chunk, type, data.size());
}

std::uint8_t* put_palette(std::uint8_t* chunk, std::span<const Rgb8> palette) {
  std::uint8_t* at = chunk + 8;
  for (const Rgb8& c : palette) {
    *at++ = c.red;
    *at++ = c.green;
    *at++ = c.blue;
  }
  return close_chunk(chunk, "PLTE", 3 * palette.size());
}

void put_header(std::uint8_t (&header)[13], int width, int height, int bit_depth,
                PngColourType type) {
  put_u32(header, static_cast<std::uint32_t>(width));
  put_u32(header + 4, static_cast<std::uint32_t>(height));
  header[8] = static_cast<std::uint8_t>(bit_depth);
  header[9] = static_cast<std::uint8_t>(type);
}

}  // namespace

PngEncoder::PngEncoder(int level) : compressor_(libdeflate_alloc_compressor(level)) {
  if (compressor_ == nullptr) throw std::bad_alloc();
}

PngEncoder::~PngEncoder() { libdeflate_free_compressor(compressor_); }

// Every source line is drawn on two rows: a row equal to the one above goes as "up" (all zeros,
// which costs deflate almost nothing); any other row unfiltered, as dither does best that way.
std::span<const std::uint8_t> PngEncoder::filter_rows(std::span<const std::uint8_t> rows,
                                                      std::size_t row_bytes, int height) {
  const std::size_t w = row_bytes;
  const std::size_t size = (w + 1) * static_cast<std::size_t>(height);
  std::uint8_t* out = raw_.take(size);
  const std::uint8_t* row = rows.data();
  for (int y = 0; y < height; ++y, row += w, out += w + 1) {
    if (y > 0 && std::memcmp(row, row - w, w) == 0) {
      out[0] = kFilterUp;
      std::memset(out + 1, 0, w);
    } else {
      out[0] = kFilterNone;
      std::memcpy(out + 1, row, w);
    }
  }
  return {raw_.data(), size};
}

// Deflated straight into its chunk, within the room the bound left for it.
std::uint8_t* PngEncoder::put_image_data(std::uint8_t* chunk, std::span<const std::uint8_t> raw) {
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor_, raw.size());
  const std::size_t size =
      libdeflate_zlib_compress(compressor_, raw.data(), raw.size(), chunk + 8, bound);
  return close_chunk(chunk, "IDAT", size);
}

std::span<const std::uint8_t> PngEncoder::encode(const PngImage& image) {
  std::uint8_t header[13] = {};
  put_header(header, image.width, image.height, image.bit_depth, image.type);
  const std::span<const Rgb8> palette = image.type == PngColourType::indexed
                                            ? std::span<const Rgb8>(image.palette)
                                            : std::span<const Rgb8>();
  return encode(image.rows, image.row_bytes(), image.height, header, palette);
}

std::span<const std::uint8_t> PngEncoder::encode(std::span<const std::uint8_t> indices, int width,
                                                 int height, std::span<const Rgb8> palette) {
  std::uint8_t header[13] = {};
  put_header(header, width, height, kBitDepth, PngColourType::indexed);
  return encode(indices, static_cast<std::size_t>(width), height, header, palette);
}

std::span<const std::uint8_t> PngEncoder::encode(std::span<const std::uint8_t> rows,
                                                 std::size_t row_bytes, int height,
                                                 const std::uint8_t (&header)[13],
                                                 std::span<const Rgb8> palette) {
  const auto raw = filter_rows(rows, row_bytes, height);
  const auto colours = palette.first(std::min<std::size_t>(palette.size(), 256));
  const std::size_t most = sizeof kSignature + 4 * kChunkFrame + sizeof header +
                           3 * colours.size() +
                           libdeflate_zlib_compress_bound(compressor_, raw.size());
  std::uint8_t* const start = out_.take(most);
  std::uint8_t* at = std::copy(std::begin(kSignature), std::end(kSignature), start);
  at = put_chunk(at, "IHDR", header);
  if (!colours.empty()) at = put_palette(at, colours);
  at = put_image_data(at, raw);
  at = put_chunk(at, "IEND", {});
  return {start, static_cast<std::size_t>(at - start)};
}

std::vector<std::uint8_t> encode_indexed_png(std::span<const std::uint8_t> indices, int width,
                                             int height, std::span<const Rgb8> palette, int level) {
  PngEncoder encoder(level);
  const auto bytes = encoder.encode(indices, width, height, palette);
  return {bytes.begin(), bytes.end()};
}

}  // namespace zelv::output

#include "hosts/png.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace zelv::hosts {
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

}  // namespace

PngEncoder::PngEncoder(int level) : compressor_(libdeflate_alloc_compressor(level)) {
  if (compressor_ == nullptr) throw std::bad_alloc();
}

PngEncoder::~PngEncoder() { libdeflate_free_compressor(compressor_); }

// Every source line is drawn on two rows: a row equal to the one above goes as "up" (all zeros,
// which costs deflate almost nothing); any other row unfiltered, as dither does best that way.
void PngEncoder::filter_rows(std::span<const std::uint8_t> rows, std::size_t row_bytes,
                             int height) {
  const std::size_t w = row_bytes;
  raw_.resize((w + 1) * static_cast<std::size_t>(height));
  std::uint8_t* out = raw_.data();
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
}

void PngEncoder::put_chunk(const char (&type)[5], std::span<const std::uint8_t> data) {
  const std::size_t at = out_.size();
  out_.resize(at + 12 + data.size());
  std::uint8_t* chunk = out_.data() + at;
  put_u32(chunk, static_cast<std::uint32_t>(data.size()));
  std::memcpy(chunk + 4, type, 4);
  if (!data.empty()) std::memcpy(chunk + 8, data.data(), data.size());
  put_u32(chunk + 8 + data.size(),
          static_cast<std::uint32_t>(libdeflate_crc32(0, chunk + 4, 4 + data.size())));
}

namespace {

void put_header(std::uint8_t (&header)[13], int width, int height, int bit_depth,
                PngColourType type) {
  put_u32(header, static_cast<std::uint32_t>(width));
  put_u32(header + 4, static_cast<std::uint32_t>(height));
  header[8] = static_cast<std::uint8_t>(bit_depth);
  header[9] = static_cast<std::uint8_t>(type);
}

}  // namespace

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
  filter_rows(rows, row_bytes, height);
  // Kept at its largest size: shrinking and growing it again would clear it for every picture.
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor_, raw_.size());
  if (compressed_.size() < bound) compressed_.resize(bound);
  const std::size_t compressed_size = libdeflate_zlib_compress(
      compressor_, raw_.data(), raw_.size(), compressed_.data(), compressed_.size());

  std::uint8_t plte[3 * 256];
  std::size_t plte_size = 0;
  for (const Rgb8& c : palette.first(std::min<std::size_t>(palette.size(), 256))) {
    plte[plte_size++] = c.red;
    plte[plte_size++] = c.green;
    plte[plte_size++] = c.blue;
  }

  out_.assign(std::begin(kSignature), std::end(kSignature));
  put_chunk("IHDR", header);
  if (plte_size > 0) put_chunk("PLTE", std::span<const std::uint8_t>(plte, plte_size));
  put_chunk("IDAT", std::span<const std::uint8_t>(compressed_.data(), compressed_size));
  put_chunk("IEND", {});
  return out_;
}

std::vector<std::uint8_t> encode_indexed_png(std::span<const std::uint8_t> indices, int width,
                                             int height, std::span<const Rgb8> palette, int level) {
  PngEncoder encoder(level);
  const auto bytes = encoder.encode(indices, width, height, palette);
  return {bytes.begin(), bytes.end()};
}

}  // namespace zelv::hosts

#include "display/png.hpp"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace zelv::display {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kFilterNone = 0;
constexpr int kCompressionLevel = 6;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               std::span<const std::uint8_t> data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  const std::uint32_t crc = libdeflate_crc32(0, out.data() + type_at, out.size() - type_at);
  put_u32(out, crc);
}

}  // namespace

std::vector<std::uint8_t> encode_indexed_png(std::span<const std::uint8_t> indices, int width,
                                             int height, std::span<const PngColour> palette) {
  // Scanlines with filter type 0: indexed pictures of flat areas and dither do best unfiltered.
  const std::size_t stride = static_cast<std::size_t>(width) + 1;
  std::vector<std::uint8_t> raw(stride * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw[y * stride] = kFilterNone;
    std::memcpy(&raw[y * stride + 1], indices.data() + static_cast<std::size_t>(y) * width,
                static_cast<std::size_t>(width));
  }
  std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
      libdeflate_alloc_compressor(kCompressionLevel), libdeflate_free_compressor);
  std::vector<std::uint8_t> compressed(
      libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
  compressed.resize(libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(),
                                             compressed.data(), compressed.size()));

  std::uint8_t header[13] = {};
  const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
    header[4 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
  }
  header[8] = 8;  // bit depth
  header[9] = 3;  // colour type: indexed
  std::vector<std::uint8_t> plte;
  for (const PngColour& c : palette) plte.insert(plte.end(), c.begin(), c.end());

  std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
  out.reserve(compressed.size() + plte.size() + 64);
  put_chunk(out, "IHDR", header);
  put_chunk(out, "PLTE", plte);
  put_chunk(out, "IDAT", compressed);
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace zelv::display

#include "hosts/fit.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zelv::hosts {
namespace {

constexpr int kChannels = 3;

// Row `y` as red, green, blue bytes.
void rgb_row(const PngImage& image, int y, std::vector<std::uint8_t>& rgb) {
  const std::uint8_t* row = image.rows.data() + static_cast<std::size_t>(y) * image.row_bytes();
  if (image.type == PngColourType::rgb) {
    std::copy_n(row, rgb.size(), rgb.begin());
    return;
  }
  const int depth = image.bit_depth;
  const int per_byte = 8 / depth;
  const unsigned mask = (1u << depth) - 1;
  for (int x = 0; x < image.width; ++x) {
    const int shift = 8 - depth * (x % per_byte + 1);
    const unsigned index = (row[x / per_byte] >> shift) & mask;
    const Rgb8 colour = index < image.palette.size() ? image.palette[index] : Rgb8{};
    auto out = rgb.begin() + std::ptrdiff_t{x} * kChannels;
    out[0] = colour.red;
    out[1] = colour.green;
    out[2] = colour.blue;
  }
}

// How much of source pixel `i` (of `from`) falls in new pixel `o` (of `to`), in units of which
// a source pixel holds `to` and a new pixel `from`.
std::uint64_t overlap(int i, int o, int from, int to) {
  const std::int64_t start = std::max(std::int64_t{i} * to, std::int64_t{o} * from);
  const std::int64_t end = std::min(std::int64_t{i + 1} * to, std::int64_t{o + 1} * from);
  return end > start ? static_cast<std::uint64_t>(end - start) : 0;
}

// Calls add(o, weight) for the new items (of `to`) that source item `i` (of `from`) covers: at
// most two when scaling down.
template <typename Add>
void spread(int i, int from, int to, Add add) {
  const int first = static_cast<int>(std::int64_t{i} * to / from);
  for (int o = first; o < to && o <= first + 1; ++o) {
    if (const std::uint64_t weight = overlap(i, o, from, to)) add(o, weight);
  }
}

}  // namespace

void fit_picture(PngImage& image, int size) {
  const int longest = std::max(image.width, image.height);
  if (size <= 0 || longest <= size || image.width <= 0 || image.height <= 0) return;
  const auto scaled = [&](int length) {
    const std::int64_t rounded = (std::int64_t{length} * size + longest / 2) / longest;
    return static_cast<int>(std::max<std::int64_t>(rounded, 1));
  };
  const int width = scaled(image.width);
  const int height = scaled(image.height);
  const std::size_t new_row = static_cast<std::size_t>(width) * kChannels;
  // Row by row: each source row summed across, then added into the new rows it covers.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * kChannels);
  std::vector<std::uint64_t> across(new_row);
  std::vector<std::uint64_t> sums(new_row * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < image.height; ++y) {
    rgb_row(image, y, row);
    std::fill(across.begin(), across.end(), 0);
    for (int x = 0; x < image.width; ++x) {
      spread(x, image.width, width, [&](int o, std::uint64_t weight) {
        for (int c = 0; c < kChannels; ++c) {
          across[std::size_t(o) * kChannels + c] += weight * row[std::size_t(x) * kChannels + c];
        }
      });
    }
    spread(y, image.height, height, [&](int o, std::uint64_t weight) {
      std::uint64_t* target = sums.data() + static_cast<std::size_t>(o) * new_row;
      for (std::size_t i = 0; i < new_row; ++i) target[i] += weight * across[i];
    });
  }
  // The weights of one new pixel add up to the source's width times its height.
  const std::uint64_t area =
      std::uint64_t{static_cast<unsigned>(image.width)} * static_cast<unsigned>(image.height);
  image.rows.resize(sums.size());
  for (std::size_t i = 0; i < sums.size(); ++i) {
    image.rows[i] = static_cast<std::uint8_t>((sums[i] + area / 2) / area);
  }
  image.width = width;
  image.height = height;
  image.bit_depth = 8;
  image.type = PngColourType::rgb;
  image.palette.clear();
}

}  // namespace zelv::hosts

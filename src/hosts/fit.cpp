#include "hosts/fit.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zelv::hosts {
namespace {

// Every pixel as red, green, blue bytes.
std::vector<std::uint8_t> rgb_pixels(const PngImage& image) {
  if (image.type == PngColourType::rgb) return image.rows;
  const std::size_t row_bytes = image.row_bytes();
  const int depth = image.bit_depth;
  const int per_byte = 8 / depth;
  const unsigned mask = (1u << depth) - 1;
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.rows.data() + static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < image.width; ++x) {
      const int shift = 8 - depth * (x % per_byte + 1);
      const unsigned index = (row[x / per_byte] >> shift) & mask;
      const PngColour colour = index < image.palette.size() ? image.palette[index] : PngColour{};
      rgb.insert(rgb.end(), colour.begin(), colour.end());
    }
  }
  return rgb;
}

// How much of source pixel `i` (of `from`) falls in new pixel `o` (of `to`), in units of which
// a source pixel holds `to` and a new pixel `from`.
std::uint64_t overlap(int i, int o, int from, int to) {
  const std::int64_t start = std::max<std::int64_t>(std::int64_t{i} * to, std::int64_t{o} * from);
  const std::int64_t end =
      std::min<std::int64_t>(std::int64_t{i + 1} * to, std::int64_t{o + 1} * from);
  return end > start ? static_cast<std::uint64_t>(end - start) : 0;
}

// Sums of `values` (`count` runs of `from` items, `stride` apart, `channels` each) over the
// areas of `to` new items, each weighted by its overlap: the weights of one new item add up to
// `from`.
std::vector<std::uint64_t> area_sums(const std::vector<std::uint64_t>& values, int from, int to,
                                     int count, bool along_rows) {
  constexpr int kChannels = 3;
  std::vector<std::uint64_t> sums(static_cast<std::size_t>(to) * count * kChannels, 0);
  for (int line = 0; line < count; ++line) {
    for (int i = 0; i < from; ++i) {
      // The new items a source item touches: at most two when scaling down.
      const int first = static_cast<int>(std::int64_t{i} * to / from);
      for (int o = first; o < to && o <= first + 1; ++o) {
        const std::uint64_t weight = overlap(i, o, from, to);
        const std::size_t source = along_rows ? static_cast<std::size_t>(line) * from + i
                                              : static_cast<std::size_t>(i) * count + line;
        const std::size_t target = along_rows ? static_cast<std::size_t>(line) * to + o
                                              : static_cast<std::size_t>(o) * count + line;
        for (int c = 0; c < kChannels; ++c) {
          sums[target * kChannels + c] += weight * values[source * kChannels + c];
        }
      }
    }
  }
  return sums;
}

}  // namespace

void fit_picture(PngImage& image, int size) {
  const int longest = std::max(image.width, image.height);
  if (size <= 0 || longest <= size) return;
  const auto scaled = [&](int length) {
    const std::int64_t rounded = (std::int64_t{length} * size + longest / 2) / longest;
    return static_cast<int>(std::max<std::int64_t>(rounded, 1));
  };
  const int width = scaled(image.width);
  const int height = scaled(image.height);
  const std::vector<std::uint8_t> rgb = rgb_pixels(image);
  const std::vector<std::uint64_t> values(rgb.begin(), rgb.end());
  const auto across = area_sums(values, image.width, width, image.height, true);
  const auto sums = area_sums(across, image.height, height, width, false);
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

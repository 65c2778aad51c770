#include "output/fit.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "format/kinds.hpp"

namespace zelv::output {
namespace {

constexpr int kChannels = 3;

// One side of the scaling, in units of which a source pixel holds `to` and a new one `from`:
// for each new pixel, the first source pixel it covers and how much of each it covers. The
// weights of one new pixel add up to `from`.
struct Side {
  std::vector<int> first;
  std::vector<std::size_t> begin;  // into `weights`; one more than the new pixels
  std::vector<std::uint32_t> weights;
};

Side side_weights(int from, int to) {
  Side side;
  side.first.reserve(static_cast<std::size_t>(to));
  side.begin.reserve(static_cast<std::size_t>(to) + 1);
  for (int o = 0; o < to; ++o) {
    const std::int64_t start = std::int64_t{o} * from;
    const std::int64_t end = start + from;
    const auto first = static_cast<int>(start / to);
    side.first.push_back(first);
    side.begin.push_back(side.weights.size());
    for (std::int64_t i = first; i * to < end; ++i) {
      const std::int64_t shared = std::min((i + 1) * to, end) - std::max(i * to, start);
      side.weights.push_back(static_cast<std::uint32_t>(shared));
    }
  }
  side.begin.push_back(side.weights.size());
  return side;
}

// Red, green, blue rows as they stand.
class RgbRows {
 public:
  explicit RgbRows(const PngImage& image) : image_(image) {}
  const std::uint8_t* row(int y) {
    return image_.rows.data() + static_cast<std::size_t>(y) * image_.row_bytes();
  }

 private:
  const PngImage& image_;
};

static_assert(sizeof(Rgb8) == kChannels);

// Packed indices expanded to red, green, blue a row at a time, each byte by a table of the
// pixels it holds; the last row is kept, as the new row below may share it.
template <int Depth>
class IndexedRows {
 public:
  explicit IndexedRows(const PngImage& image)
      : image_(image), rgb_(image.row_bytes() * kExpanded + (kStride - kExpanded)) {
    // Indices past the palette are black.
    std::array<Rgb8, std::size_t{1} << Depth> colours{};
    std::copy_n(image.palette.begin(), std::min(image.palette.size(), colours.size()),
                colours.begin());
    for (std::size_t byte = 0; byte < bytes_.size(); ++byte) {
      for (int p = 0; p < kPerByte; ++p) {
        const std::size_t index = (byte >> (8 - Depth * (p + 1))) & (colours.size() - 1);
        std::memcpy(bytes_[byte].data() + p * kChannels, &colours[index], kChannels);
      }
    }
  }
  const std::uint8_t* row(int y) {
    if (y != expanded_) expand(y);
    return rgb_.data();
  }

 private:
  static constexpr int kPerByte = 8 / Depth;
  static constexpr std::size_t kExpanded = kPerByte * kChannels;
  // Each byte's pixels are copied whole, the next byte's overwriting the slack.
  static constexpr std::size_t kStride = std::bit_ceil(kExpanded);

  void expand(int y) {
    const std::size_t length = image_.row_bytes();
    const std::uint8_t* packed = image_.rows.data() + static_cast<std::size_t>(y) * length;
    std::uint8_t* out = rgb_.data();
    for (std::size_t i = 0; i < length; ++i, out += kExpanded) {
      std::memcpy(out, bytes_[packed[i]].data(), kStride);
    }
    expanded_ = y;
  }

  const PngImage& image_;
  std::array<std::array<std::uint8_t, kStride>, 256> bytes_{};
  std::vector<std::uint8_t> rgb_;
  int expanded_ = -1;
};

// The sum a new pixel's channel adds up to, rounded over the new pixel's area, which is the
// source's width times its height in the units of `Side`.
struct WideRounding {
  std::uint64_t area;
  std::uint8_t operator()(std::uint64_t sum) const {
    return static_cast<std::uint8_t>((sum + area / 2) / area);
  }
};

// The same in 32 bits, the division by a multiply and a shift: with multiplier = 2^shift / area
// rounded up, n * multiplier / 2^shift = n / area + n * excess / (area * 2^shift), where excess =
// multiplier * area - 2^shift; while n * excess < 2^shift the second term stays below 1 / area
// and the quotient's integer part is exact.
struct NarrowRounding {
  std::uint32_t half;
  std::uint32_t multiplier;
  int shift;
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>((std::uint64_t{sum + half} * multiplier) >> shift);
  }
};

// None where the sums might pass 32 bits or no multiplier is exact for them all.
constexpr std::optional<NarrowRounding> narrow_rounding(std::uint64_t area) {
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
  if (area == 0 || area > kLimit) return std::nullopt;
  const std::uint64_t largest = 255 * area + area / 2;
  if (largest > kLimit) return std::nullopt;
  for (int shift = 32; shift < 64; ++shift) {
    const std::uint64_t power = std::uint64_t{1} << shift;
    const std::uint64_t multiplier = (power + area - 1) / area;
    if (multiplier > kLimit) break;
    if (largest * (multiplier * area - power) < power) {
      return NarrowRounding{static_cast<std::uint32_t>(area / 2),
                            static_cast<std::uint32_t>(multiplier), shift};
    }
  }
  return std::nullopt;
}

// The widest export by twice the most lines: a kind that draws each line twice, or an interlaced
// pair.
constexpr std::uint64_t largest_export_area() {
  std::uint64_t largest = 0;
  for (const KindFacts& facts : kKinds) {
    const auto lines = static_cast<std::uint64_t>(facts.lines_drawn) * 2;
    largest = std::max(largest, static_cast<std::uint64_t>(facts.export_width) * lines);
  }
  return largest;
}
// Every picture of ours sums in 32 bits, and so does every area up to 2^23: there a shift of
// 8 + 2 ceil(log2 area) always passes.
static_assert(narrow_rounding(largest_export_area()).has_value());
static_assert(narrow_rounding(std::uint64_t{1} << 23).has_value());

// One new row's source rows summed down into `sums`, each weighed.
template <typename Sum, typename Rows>
void sum_down(Rows& rows, const Side& down, int oy, std::vector<Sum>& sums) {
  const std::size_t begin = down.begin[static_cast<std::size_t>(oy)];
  const std::size_t end = down.begin[static_cast<std::size_t>(oy) + 1];
  const int first = down.first[static_cast<std::size_t>(oy)];
  const std::uint8_t* row = rows.row(first);
  const Sum weight = down.weights[begin];
  for (std::size_t i = 0; i < sums.size(); ++i) sums[i] = weight * row[i];
  for (std::size_t k = begin + 1; k < end; ++k) {
    row = rows.row(first + static_cast<int>(k - begin));
    const Sum next = down.weights[k];
    for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += next * row[i];
  }
}

// One new row's pixels, each gathered from the summed columns it covers. The side's vectors are
// read through pointers of their own, which the bytes written cannot alias.
template <typename Sum, typename Rounding>
void gather_across(const std::vector<Sum>& sums, const Side& across, Rounding round,
                   std::uint8_t* out) {
  const int* first = across.first.data();
  const std::size_t* begin = across.begin.data();
  const std::uint32_t* weights = across.weights.data();
  const Sum* columns = sums.data();
  const std::size_t width = across.first.size();
  for (std::size_t ox = 0; ox < width; ++ox, out += kChannels) {
    const Sum* column = columns + static_cast<std::size_t>(first[ox]) * kChannels;
    Sum red = 0;
    Sum green = 0;
    Sum blue = 0;
    for (std::size_t k = begin[ox]; k < begin[ox + 1]; ++k, column += kChannels) {
      const Sum weight = weights[k];
      red += weight * column[0];
      green += weight * column[1];
      blue += weight * column[2];
    }
    out[0] = round(red);
    out[1] = round(green);
    out[2] = round(blue);
  }
}

template <typename Sum, typename Rows, typename Rounding>
std::vector<std::uint8_t> scaled(const PngImage& image, int width, int height, Rounding round) {
  Rows rows(image);
  const Side across = side_weights(image.width, width);
  const Side down = side_weights(image.height, height);
  std::vector<Sum> sums(static_cast<std::size_t>(image.width) * kChannels);
  const std::size_t new_row = static_cast<std::size_t>(width) * kChannels;
  std::vector<std::uint8_t> out(new_row * static_cast<std::size_t>(height));
  for (int oy = 0; oy < height; ++oy) {
    sum_down(rows, down, oy, sums);
    gather_across(sums, across, round, out.data() + static_cast<std::size_t>(oy) * new_row);
  }
  return out;
}

template <typename Rows>
std::vector<std::uint8_t> scaled_by_area(const PngImage& image, int width, int height) {
  const std::uint64_t area =
      std::uint64_t{static_cast<unsigned>(image.width)} * static_cast<unsigned>(image.height);
  if (const auto narrow = narrow_rounding(area)) {
    return scaled<std::uint32_t, Rows>(image, width, height, *narrow);
  }
  return scaled<std::uint64_t, Rows>(image, width, height, WideRounding{area});
}

// Empty for a depth no PNG holds.
std::vector<std::uint8_t> scaled_picture(const PngImage& image, int width, int height) {
  if (image.type == PngColourType::rgb) return scaled_by_area<RgbRows>(image, width, height);
  switch (image.bit_depth) {
    case 1:
      return scaled_by_area<IndexedRows<1>>(image, width, height);
    case 2:
      return scaled_by_area<IndexedRows<2>>(image, width, height);
    case 4:
      return scaled_by_area<IndexedRows<4>>(image, width, height);
    case 8:
      return scaled_by_area<IndexedRows<8>>(image, width, height);
    default:
      return {};
  }
}

}  // namespace

void fit_picture(PngImage& image, int size) {
  const int longest = std::max(image.width, image.height);
  if (size <= 0 || longest <= size || image.width <= 0 || image.height <= 0) return;
  const auto scaled_length = [&](int length) {
    const std::int64_t rounded = (std::int64_t{length} * size + longest / 2) / longest;
    return static_cast<int>(std::max<std::int64_t>(rounded, 1));
  };
  const int width = scaled_length(image.width);
  const int height = scaled_length(image.height);
  std::vector<std::uint8_t> rows = scaled_picture(image, width, height);
  if (rows.empty()) return;
  image.rows = std::move(rows);
  image.width = width;
  image.height = height;
  image.bit_depth = 8;
  image.type = PngColourType::rgb;
  image.palette.clear();
}

}  // namespace zelv::output

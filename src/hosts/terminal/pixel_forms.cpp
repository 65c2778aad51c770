#include "hosts/terminal/pixel_forms.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "screen/screen_model.hpp"

namespace zelv::hosts {

using screen::kScreenHeight;
using screen::kScreenWidth;
namespace {

constexpr std::size_t kKittyChunk = 4096;

void append_number(std::string& out, long value) {
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%ld", value);
  out.append(digits, static_cast<std::size_t>(n));
}

// One sixel `count` times, in the shortest of its two spellings.
void append_run(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!';
    append_number(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

int percent(std::uint8_t level) { return (level * 100 + 127) / 255; }

}  // namespace

std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v =
        std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[v >> 12 & 63];
    out += kDigits[v >> 6 & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16 | (two ? bytes[i + 1] << 8 : 0u);
    out += kDigits[v >> 18];
    out += kDigits[v >> 12 & 63];
    out += two ? kDigits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::string kitty_image(std::span<const std::uint8_t> png) {
  const std::string data = base64(png);
  std::string out;
  out.reserve(data.size() + data.size() / kKittyChunk * 16 + 64);
  // q=2: an answer would arrive as keys.
  out += "\x1b_Ga=T,f=100,q=2";
  for (std::size_t at = 0; at < data.size() || at == 0; at += kKittyChunk) {
    const bool last = at + kKittyChunk >= data.size();
    out += at == 0 ? ",m=" : "\x1b_Gm=";
    out += last ? '0' : '1';
    out += ';';
    out.append(data, at, kKittyChunk);
    out += "\x1b\\";
  }
  return out;
}

std::vector<std::uint8_t> scaled_indices(std::span<const std::uint8_t> indices, PixelScale scale) {
  const int width = scale.of(kScreenWidth), height = scale.of(kScreenHeight);
  std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height));
  auto at = out.begin();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = indices.data() + std::size_t(scale.source(y)) * kScreenWidth;
    for (int x = 0; x < width; ++x) *at++ = row[scale.source(x)];
  }
  return out;
}

std::string iterm_image(std::span<const std::uint8_t> png, int columns, int rows) {
  std::string out = "\x1b]1337;File=inline=1;width=";
  append_number(out, columns);
  out += ";height=";
  append_number(out, rows);
  out += ";preserveAspectRatio=1;size=";
  append_number(out, static_cast<long>(png.size()));
  out += ':';
  out += base64(png);
  out += '\a';
  return out;
}

std::string sixel_image(std::span<const std::uint8_t> indices, std::span<const Rgb8, 16> palette,
                        PixelScale scale, int canvas_height) {
  const int width = scale.of(kScreenWidth), height = scale.of(kScreenHeight);
  canvas_height = std::max(canvas_height, height);
  // Which source column each column shows, once for all bands.
  std::vector<int> source_x(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) source_x[x] = scale.source(x);

  std::array<bool, 16> used{};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = indices.data() + std::size_t(scale.source(y)) * kScreenWidth;
    for (int x : source_x) used[row[x] & 15] = true;
  }
  // P2=1: what no sixel sets stays as the terminal had it.
  std::string out = "\x1bP0;1;0q\"1;1;";
  append_number(out, width);
  out += ';';
  append_number(out, canvas_height);
  for (int c = 0; c < 16; ++c) {
    if (!used[c]) continue;
    out += '#';
    append_number(out, c);
    out += ";2;";
    append_number(out, percent(palette[c].red));
    out += ';';
    append_number(out, percent(palette[c].green));
    out += ';';
    append_number(out, percent(palette[c].blue));
  }

  std::vector<std::uint8_t> masks(std::size_t{16} * width), painted(width);
  const int bands = (canvas_height + kSixelBand - 1) / kSixelBand;
  for (int band = 0; band < bands; ++band) {
    if (band > 0) out += '-';
    const int top = band * kSixelBand;
    if (top >= height) continue;
    std::fill(masks.begin(), masks.end(), 0);
    std::array<int, 16> count{};
    const int rows = std::min(kSixelBand, height - top);
    for (int bit = 0; bit < rows; ++bit) {
      const std::uint8_t* row =
          indices.data() + std::size_t(scale.source(top + bit)) * kScreenWidth;
      for (int x = 0; x < width; ++x) {
        const int c = row[source_x[x]] & 15;
        masks[std::size_t(c) * width + x] |= static_cast<std::uint8_t>(1 << bit);
        ++count[c];
      }
    }
    // A colour painted later covers what an earlier one set, so each colour may also set the
    // bits of those after it: the commonest colours go first, in long runs. Rows below the
    // picture stay clear.
    std::array<int, 16> order;
    for (int c = 0; c < 16; ++c) order[c] = c;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count[a] > count[b]; });
    std::fill(painted.begin(), painted.end(), static_cast<std::uint8_t>(0x3F & ~((1 << rows) - 1)));
    bool first = true;
    for (int c : order) {
      if (count[c] == 0) break;
      if (!first) out += '$';
      first = false;
      out += '#';
      append_number(out, c);
      const std::uint8_t* mask = masks.data() + std::size_t(c) * width;
      int end = width;
      while (end > 0 && mask[end - 1] == 0) --end;
      for (int x = 0; x < end;) {
        std::uint8_t needed = mask[x], kept_clear = painted[x];
        int run = 1;
        for (; x + run < end; ++run) {
          const std::uint8_t more = needed | mask[x + run], less = kept_clear | painted[x + run];
          if (more & less) break;
          needed = more;
          kept_clear = less;
        }
        append_run(out, static_cast<char>('?' + needed), run);
        x += run;
      }
      for (int x = 0; x < width; ++x) painted[x] |= mask[x];
    }
  }
  out += "\x1b\\";
  return out;
}

}  // namespace zelv::hosts

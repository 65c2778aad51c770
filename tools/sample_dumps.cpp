#include "sample_dumps.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zelv::samples {
namespace {

constexpr int kLines = 212;
constexpr std::size_t kHeaderSize = 7;

std::uint8_t clamp_level(int v, int max) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > max ? max : v);
}

// A small deterministic generator, so every build makes the same pictures.
struct Lcg {
  std::uint32_t state;
  std::uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

// 5-bit levels of a smooth picture with grain; integer only, so every machine agrees.
void photo_levels(int x, int y, Lcg& rng, int& r, int& g, int& b) {
  const int dx = x - 128, dy = y - 100;
  const int d2 = (dx * dx + dy * dy) / 64;
  const int grain = static_cast<int>(rng.next() % 7) - 3;
  r = clamp_level(31 - d2 / 40 + grain + (x * y) % 5 - 2, 31);
  g = clamp_level((x + y) / 15 + grain, 31);
  b = clamp_level(24 - y / 9 + (x / 32 % 2) * 4 + grain, 31);
}

std::uint8_t screen8_byte(int r, int g, int b) {
  return static_cast<std::uint8_t>(((g * 7 + 15) / 31) << 5 | ((r * 7 + 15) / 31) << 2 |
                                   ((b * 3 + 15) / 31));
}

// Four pixels' YJK bytes from their 5-bit RGB levels.
void encode_yjk(const int (&r)[4], const int (&g)[4], const int (&b)[4], std::uint8_t* out) {
  int y[4], sr = 0, sg = 0, sy = 0;
  for (int i = 0; i < 4; ++i) {
    y[i] = clamp_level((b[i] * 2 + r[i] + g[i] * 5 + 4) / 8, 31);
    sr += r[i];
    sg += g[i];
    sy += y[i];
  }
  const int j = clamp_level((sr - sy) / 4 + 32, 63) - 32;
  const int k = clamp_level((sg - sy) / 4 + 32, 63) - 32;
  const int ju = j & 63, ku = k & 63;
  const int low[4] = {ku & 7, ku >> 3, ju & 7, ju >> 3};
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(y[i] << 3 | low[i]);
}

template <typename LevelsAt>
Bytes screen12_from(LevelsAt levels_at) {
  Bytes vram(256 * kLines);
  for (int y = 0; y < kLines; ++y) {
    for (int x = 0; x < 256; x += 4) {
      int r[4], g[4], b[4];
      for (int i = 0; i < 4; ++i) levels_at(x + i, y, r[i], g[i], b[i]);
      encode_yjk(r, g, b, &vram[y * 256 + x]);
    }
  }
  return bsave(vram);
}

}  // namespace

Bytes bsave(const Bytes& vram) { return bsave(vram, static_cast<unsigned>(vram.size() - 1)); }

Bytes bsave(const Bytes& vram, unsigned end) {
  Bytes out(kHeaderSize + vram.size());
  out[0] = 0xFE;
  out[3] = static_cast<std::uint8_t>(end & 0xFF);
  out[4] = static_cast<std::uint8_t>(end >> 8);
  std::copy(vram.begin(), vram.end(), out.begin() + kHeaderSize);
  return out;
}

Bytes palette_table(const std::uint8_t (&levels)[16][3]) {
  Bytes out;
  for (const auto& e : levels) {
    out.push_back(static_cast<std::uint8_t>(e[0] << 4 | e[2]));
    out.push_back(e[1]);
  }
  return out;
}

Bytes screen5_colour_bars() {
  static constexpr std::uint8_t kLevels[16][3] = {
      {0, 0, 0}, {7, 7, 7}, {7, 0, 0}, {0, 7, 0}, {0, 0, 7}, {7, 7, 0}, {0, 7, 7}, {7, 0, 7},
      {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}, {7, 4, 0}, {4, 0, 7}};
  Bytes vram(0x76A0, 0);
  for (int y = 0; y < kLines; ++y) {
    for (int x = 0; x < 256; x += 2) {
      const int bar = y < 150 ? x / 16 : 8 + (x / 32) % 8;
      const int right = (y < 150 || x % 32 != 30) ? bar : 1;
      vram[y * 128 + x / 2] = static_cast<std::uint8_t>(bar << 4 | right);
    }
  }
  const Bytes table = palette_table(kLevels);
  std::copy(table.begin(), table.end(), vram.begin() + 0x7680);
  return bsave(vram);
}

Bytes screen5_bars_palette_file() {
  static constexpr std::uint8_t kLevels[16][3] = {
      {0, 0, 1}, {7, 6, 5}, {6, 1, 0}, {2, 6, 1}, {1, 2, 6}, {7, 6, 1}, {1, 6, 6}, {6, 1, 6},
      {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}, {5, 4, 3}, {6, 5, 4}, {7, 3, 0}, {3, 0, 5}};
  return palette_table(kLevels);
}

Bytes screen7_test_card() {
  static constexpr std::uint8_t kLevels[16][3] = {
      {0, 0, 0}, {7, 7, 7}, {7, 0, 0}, {0, 7, 0}, {0, 0, 7}, {7, 7, 0}, {0, 7, 7}, {7, 0, 7},
      {3, 3, 3}, {5, 5, 5}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {4, 4, 0}, {0, 4, 4}, {4, 0, 4}};
  Bytes vram(0xFAA0, 0);
  for (int y = 0; y < kLines; ++y) {
    for (int x = 0; x < 512; ++x) {
      const int dx = (x - 256) / 2, dy = y - 106;
      int index = ((x / 32 + y / 16) % 2) ? 8 : 9;
      if (x % 64 == 0 || y % 53 == 0) index = 1;
      if (dx * dx + dy * dy < 80 * 80) index = 2 + (x / 64) % 6;
      if (std::abs(dx * dx + dy * dy - 80 * 80) < 160) index = 1;
      auto& byte = vram[y * 256 + x / 2];
      byte = static_cast<std::uint8_t>(x % 2 ? (byte & 0xF0) | index : index << 4);
    }
  }
  const Bytes table = palette_table(kLevels);
  std::copy(table.begin(), table.end(), vram.begin() + 0xFA80);
  return bsave(vram);
}

Bytes screen8_gradient() {
  Bytes vram(256 * kLines);
  for (int y = 0; y < kLines; ++y) {
    for (int x = 0; x < 256; ++x) {
      vram[y * 256 + x] = screen8_byte(x / 8, y * 31 / 211, (x / 64 + y / 53) % 4 * 10);
    }
  }
  return bsave(vram);
}

Bytes screen12_colour_wheel() {
  return screen12_from([](int x, int y, int& r, int& g, int& b) {
    const int dx = x - 128, dy = y - 106;
    const int ring = (dx * dx + dy * dy) / 256;
    r = clamp_level(16 + dx / 8, 31);
    g = clamp_level(16 + dy / 7, 31);
    b = clamp_level(31 - ring, 31);
  });
}

Bytes screen8_photo(std::uint32_t seed) {
  Lcg rng{seed};
  Bytes vram(256 * kLines);
  for (int y = 0; y < kLines; ++y) {
    for (int x = 0; x < 256; ++x) {
      int r, g, b;
      photo_levels(x, y, rng, r, g, b);
      vram[y * 256 + x] = screen8_byte(r, g, b);
    }
  }
  return bsave(vram);
}

Bytes screen12_photo(std::uint32_t seed) {
  Lcg rng{seed};
  return screen12_from(
      [&rng](int x, int y, int& r, int& g, int& b) { photo_levels(x, y, rng, r, g, b); });
}

Bytes screen2_tiles() {
  static constexpr std::uint8_t kLevels[16][3] = {
      {0, 0, 0}, {0, 0, 0}, {1, 6, 1}, {3, 7, 3}, {1, 1, 7}, {2, 3, 7}, {5, 1, 1}, {2, 6, 7},
      {7, 1, 1}, {7, 3, 3}, {6, 6, 1}, {6, 6, 4}, {1, 4, 1}, {6, 2, 5}, {5, 5, 5}, {7, 5, 0}};
  Bytes vram(0x3800, 0);
  for (int bank = 0; bank < 3; ++bank) {
    for (int name = 0; name < 256; ++name) {
      for (int row = 0; row < 8; ++row) {
        const int at = bank * 0x800 + name * 8 + row;
        // Stripes, checks and diagonals by name; colours change by bank and row.
        const int shape = name % 4;
        vram[at] = static_cast<std::uint8_t>(shape == 0   ? 0xFF >> row
                                             : shape == 1 ? (row % 2 ? 0xAA : 0x55)
                                             : shape == 2 ? 0x80 >> row | 0x01 << row
                                                          : name);
        const int fg = 2 + (name / 4 + bank * 5) % 14, bg = 1 + (row + bank) % 15;
        vram[0x2000 + at] = static_cast<std::uint8_t>(fg << 4 | bg);
      }
    }
  }
  for (int i = 0; i < 768; ++i) vram[0x1800 + i] = static_cast<std::uint8_t>(i * 7 + i / 32);
  const Bytes table = palette_table(kLevels);
  std::copy(table.begin(), table.end(), vram.begin() + 0x1B80);
  return bsave(vram);
}

Bytes screen6_bands() {
  static constexpr std::uint8_t kLevels[16][3] = {
      {0, 0, 1}, {7, 2, 0}, {1, 5, 7}, {7, 7, 6}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
      {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  Bytes vram(0x76A0, 0);
  for (int y = 0; y < kLines; ++y) {
    for (int x = 0; x < 512; ++x) {
      int index = (x / 64 + y / 53) % 3;
      if ((x / 2 + y) % 37 == 0 || (x / 2 - y + 512) % 41 == 0) index = 3;
      auto& byte = vram[y * 128 + x / 4];
      byte = static_cast<std::uint8_t>(byte | index << (6 - 2 * (x % 4)));
    }
  }
  const Bytes table = palette_table(kLevels);
  std::copy(table.begin(), table.end(), vram.begin() + 0x7680);
  return bsave(vram);
}

Bytes screen10_framed_wheel() {
  static constexpr std::uint8_t kLevels[16][3] = {
      {0, 0, 0}, {7, 7, 7}, {7, 0, 0}, {0, 7, 0}, {0, 0, 7}, {7, 7, 0}, {0, 7, 7}, {7, 0, 7},
      {3, 3, 3}, {5, 5, 5}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}, {4, 4, 0}, {0, 4, 4}, {4, 0, 4}};
  Bytes vram(0xFAA0, 0);
  const Bytes wheel = screen12_colour_wheel();
  std::copy(wheel.begin() + kHeaderSize, wheel.end(), vram.begin());
  for (int y = 0; y < kLines; ++y) {
    for (int x = 0; x < 256; ++x) {
      auto& byte = vram[y * 256 + x];
      // YJK pixels keep Y's top 4 bits with bit 3 clear; the frame and the bars are palette
      // pixels, their low 3 bits still the group's J and K.
      byte &= 0xF7;
      const bool frame = x < 8 || x >= 248 || y < 8 || y >= 204;
      const bool bar = y >= 180 && y < 196 && x % 32 < 12;
      if (frame || bar) {
        const int entry = frame ? 1 + (x / 16 + y / 16) % 15 : x / 32 * 2;
        byte = static_cast<std::uint8_t>(entry << 4 | 8 | (byte & 7));
      }
    }
  }
  const Bytes table = palette_table(kLevels);
  std::copy(table.begin(), table.end(), vram.begin() + 0xFA80);
  return bsave(vram);
}

Bytes screen3_blocks() {
  static constexpr std::uint8_t kLevels[16][3] = {
      {0, 0, 0}, {1, 1, 1}, {7, 0, 0}, {0, 7, 0}, {0, 0, 7}, {7, 7, 0}, {0, 7, 7}, {7, 0, 7},
      {3, 1, 0}, {5, 5, 5}, {4, 2, 6}, {2, 4, 2}, {6, 3, 1}, {1, 3, 6}, {6, 6, 3}, {7, 7, 7}};
  Bytes vram(0x2040, 0);
  // Each name's 8 bytes: 4-line bands of two blocks, colours running by name and band.
  for (int name = 0; name < 256; ++name) {
    for (int band = 0; band < 8; ++band) {
      const int left = (name + band) % 16, right = (name / 16 + 3 * band + 1) % 16;
      vram[static_cast<std::size_t>(name * 8 + band)] =
          static_cast<std::uint8_t>(left << 4 | right);
    }
  }
  for (int i = 0; i < 768; ++i) vram[0x0800 + i] = static_cast<std::uint8_t>(i * 5 + i / 32);
  const Bytes table = palette_table(kLevels);
  std::copy(table.begin(), table.end(), vram.begin() + 0x2020);
  return bsave(vram);
}

Bytes second_page(const Bytes& dump) {
  Bytes page = dump;
  // Indices and levels turned around and flipped, so that every line differs from page 0's.
  for (std::size_t i = kHeaderSize; i < page.size(); ++i) {
    page[i] = static_cast<std::uint8_t>((page[i] >> 4 | page[i] << 4) ^ 0x93);
  }
  return page;
}

Bytes copy_picture(const Bytes& dump, int bits, int bytes_per_line, int width, int height) {
  const std::size_t total_bits = static_cast<std::size_t>(width) * height * bits;
  Bytes out(4 + (total_bits + 7) / 8, 0);
  out[0] = static_cast<std::uint8_t>(width & 0xFF);
  out[1] = static_cast<std::uint8_t>(width >> 8);
  out[2] = static_cast<std::uint8_t>(height & 0xFF);
  out[3] = static_cast<std::uint8_t>(height >> 8);
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, at += static_cast<std::size_t>(bits)) {
      const std::size_t from = static_cast<std::size_t>(x) * bits;
      const std::uint8_t byte =
          dump[kHeaderSize + static_cast<std::size_t>(y) * bytes_per_line + from / 8];
      const unsigned v = byte >> (8 - bits - from % 8) & ((1u << bits) - 1);
      out[4 + at / 8] = static_cast<std::uint8_t>(out[4 + at / 8] | v << (8 - bits - at % 8));
    }
  }
  return out;
}

Bytes packed_stream(const Bytes& stream, bool inclusive) {
  Bytes out(kHeaderSize + stream.size(), 0);
  out[0] = 0xFD;
  std::copy(stream.begin(), stream.end(), out.begin() + kHeaderSize);
  const std::size_t end = stream.size() - (inclusive ? 1 : 0);
  out[3] = static_cast<std::uint8_t>(end & 0xFF);
  out[4] = static_cast<std::uint8_t>(end >> 8 & 0xFF);
  return out;
}

// Runs of 3 or more, and every byte below 16, as counted runs; the rest as themselves.
Bytes run_length_packed(const Bytes& dump, bool inclusive) {
  Bytes stream;
  for (std::size_t i = kHeaderSize; i < dump.size();) {
    std::size_t run = 1;
    while (i + run < dump.size() && run < 256 && dump[i + run] == dump[i]) ++run;
    const std::uint8_t v = dump[i];
    if (run < 3 && v >= 16) {
      stream.push_back(v);
      ++i;
      continue;
    }
    if (run <= 15) {
      stream.push_back(static_cast<std::uint8_t>(run));
    } else {
      stream.push_back(0);
      stream.push_back(static_cast<std::uint8_t>(run & 0xFF));
    }
    stream.push_back(v);
    i += run;
  }
  return packed_stream(stream, inclusive);
}

Bytes bad_header() {
  Bytes out = screen8_gradient();
  out[0] = 0xFC;  // 0xFD with this length would be a packed file
  return out;
}

std::vector<SampleFile> all_samples() {
  Bytes bars_without_table = screen5_colour_bars();
  bars_without_table.resize(7 + 128 * kLines);
  // Its table all zero: no valid table, so the power-on colours.
  Bytes plain_tiles = screen2_tiles();
  std::fill_n(plain_tiles.begin() + kHeaderSize + 0x1B80, 32, 0);
  return {
      {"BARS.SC5", screen5_colour_bars()},
      {"BARS.PL5", screen5_bars_palette_file()},
      {"PLAIN.SC5", screen5_colour_bars()},
      {"SHORT.SC5", bars_without_table},
      {"CARD.SC7", screen7_test_card()},
      {"GRADIENT.SC8", screen8_gradient()},
      {"PHOTO.SC8", screen8_photo(1)},
      {"WHEEL.SCC", screen12_colour_wheel()},
      {"PHOTO.SRS", screen12_photo(2)},
      {"TILES.SC2", screen2_tiles()},
      {"PLAIN.SC4", plain_tiles},
      {"BANDS.SC6", screen6_bands()},
      {"FRAMED.SCA", screen10_framed_wheel()},
      {"FRAMED.scb", screen10_framed_wheel()},
      {"PACKED.SC8", run_length_packed(screen8_gradient())},
      {"PACKED.SRS", run_length_packed(screen12_colour_wheel())},
  };
}

std::vector<SampleFile> fixture_samples() { return {{"BROKEN.SC8", bad_header()}}; }

std::vector<SampleFile> collection_samples() {
  return {
      {"PACKED.SR5", run_length_packed(screen5_colour_bars())},
      {"PACKED.SR6", run_length_packed(screen6_bands(), true)},
      {"PACKED.SR7", run_length_packed(screen7_test_card(), true)},
      {"PACKED.SRA", run_length_packed(screen10_framed_wheel())},
      {"WHEEL.S12", screen12_colour_wheel()},
      {"BLOCKS.SC3", screen3_blocks()},
      {"PAIR.S70", screen7_test_card()},
      {"PAIR.S71", second_page(screen7_test_card())},
      {"PAIR.SC8", screen8_photo(1)},
      {"PAIR.S18", run_length_packed(screen8_photo(5))},
      {"PAIR.SCC", screen12_colour_wheel()},
      {"PAIR.S1C", screen12_photo(4)},
      {"COPY.GL5", copy_picture(screen5_colour_bars(), 4, 128, 101, 57)},
      {"COPY.SC7", copy_picture(screen7_test_card(), 4, 256, 333, 150)},
      {"COPY.GLS", copy_picture(screen12_colour_wheel(), 8, 256, 102, 99)},
  };
}

std::vector<SampleFile> pages_beside(std::string_view name) {
  const std::string_view pairs[][2] = {
      {"PAIR.S70", "PAIR.S71"}, {"PAIR.SC8", "PAIR.S18"}, {"PAIR.SCC", "PAIR.S1C"}};
  std::vector<SampleFile> pages;
  for (const auto& pair : pairs) {
    if (pair[0] != name) continue;
    if (auto bytes = sample_named(pair[1])) pages.push_back({std::string(pair[1]), *bytes});
  }
  return pages;
}

std::optional<Bytes> sample_named(std::string_view name) {
  for (auto* samples : {all_samples, fixture_samples, collection_samples}) {
    for (auto& sample : samples()) {
      if (sample.name == name) return std::move(sample.bytes);
    }
  }
  return std::nullopt;
}

SampleFile collection_picture(int i) {
  char number[16];
  std::snprintf(number, sizeof number, "P%05d", i);
  const std::string stem = number;
  const auto seed = static_cast<std::uint32_t>(i * 2654435761u);
  switch (i % 6) {
    case 0:
      return {stem + ".SC5", screen5_colour_bars()};
    case 1:
      return {stem + ".SC7", screen7_test_card()};
    case 2:
      return {stem + ".SC8", screen8_photo(seed)};
    case 3:
      return {stem + ".SCC", screen12_photo(seed)};
    case 4:
      return {stem + ".SC8", screen8_gradient()};
    default:
      return {stem + ".SRS", screen12_colour_wheel()};
  }
}

}  // namespace zelv::samples

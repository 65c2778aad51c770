#pragma once

// The pictures the terminal tests compare, as colours: the snapshots zelv wrote and the kitty and
// sixel images it printed, decoded here on their own so that a fault of chafa's shows.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/png_read.hpp"

namespace zelv::testing {

using Colour = std::array<int, 3>;

inline bool near(const Colour& a, const Colour& b, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

inline std::string describe(const Colour& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// The plain readings of the MSX forms the renderers and the export are compared with. `vram` is
// video memory address 0.

// SCREEN 3: the block's colour byte named for line y, column x; high nibble on the left.
inline int screen3_index(const std::uint8_t* vram, int x, int y) {
  const int name = vram[0x0800 + y / 8 * 32 + x / 8];
  const int colour = vram[name * 8 + y / 4 % 8];
  return x % 8 < 4 ? colour >> 4 : colour & 15;
}

// Pixel i of a COPY picture's stream of `bits`-bit pixels, the first in the high bits.
inline int copy_pixel(const std::uint8_t* pixels, std::size_t i, int bits) {
  const std::size_t at = i * static_cast<std::size_t>(bits);
  return pixels[at / 8] >> (8 - bits - static_cast<int>(at % 8)) & ((1 << bits) - 1);
}

// Pixel x of a bitmap line of `bits`-bit pixels.
inline int line_pixel(const std::uint8_t* line, int x, int bits) {
  return copy_pixel(line, static_cast<std::size_t>(x), bits);
}

// A snapshot as colours; it shows the text layer too, so only areas below the text are compared.
struct Snapshot {
  int width = 0, height = 0;
  std::vector<Colour> pixels;

  static Snapshot read(const std::filesystem::path& path) {
    const DecodedPng png = read_png(path);
    Snapshot shot;
    if (!png.ok) return shot;
    shot.width = static_cast<int>(png.width);
    shot.height = static_cast<int>(png.height);
    for (std::uint8_t index : png.indices) {
      const auto& c = png.palette.at(index);
      shot.pixels.push_back({c[0], c[1], c[2]});
    }
    return shot;
  }
  // The one colour of the screen area [x0, x1) x [y0, y1), widened by a pixel of margin
  // against the smoothing of scaled pictures; nullopt where it is not flat.
  std::optional<Colour> flat(double x0, double y0, double x1, double y1) const {
    const int left = std::max(static_cast<int>(x0) - 1, 0);
    const int top = std::max(static_cast<int>(y0) - 1, 0);
    const int right = std::min(static_cast<int>(x1) + 1, width - 1);
    const int bottom = std::min(static_cast<int>(y1) + 1, height - 1);
    const Colour first = at(left, top);
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if (at(x, y) != first) return std::nullopt;
    return first;
  }
  Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Image {
  int width = 0, height = 0;
  std::vector<std::optional<Colour>> pixels;  // nullopt: transparent, the terminal shows through
  const std::optional<Colour>& at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
};

inline std::string base64_decode(std::string_view text) {
  std::string out;
  int bits = 0, value = 0;
  for (char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z')
      v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9')
      v = ch - '0' + 52;
    else if (ch == '+')
      v = 62;
    else if (ch == '/')
      v = 63;
    else
      continue;
    value = value << 6 | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// An indexed PNG in memory as colours.
inline std::optional<Image> decode_png_bytes(const std::string& bytes) {
  const DecodedPng out =
      decode_png({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (!out.ok || out.colour_type != PNG_COLOR_TYPE_PALETTE || out.palette.empty()) {
    return std::nullopt;
  }
  Image image;
  image.width = static_cast<int>(out.width);
  image.height = static_cast<int>(out.height);
  for (std::uint8_t index : out.indices) {
    if (index >= out.palette.size()) return std::nullopt;
    const auto& c = out.palette[index];
    image.pixels.push_back(Colour{c[0], c[1], c[2]});
  }
  return image;
}

// The kitty graphics commands in `bytes`: the first one's keys and the whole PNG payload
// (f=100) or RGBA payload (s x v pixels). `chunks` lists each command's payload size and m key.
struct KittyImage {
  std::map<std::string, std::string> keys;
  Image image;
  std::string sequence;  // from the first command's start to the last one's end
  std::vector<std::pair<std::size_t, std::string>> chunks;
};

inline std::optional<KittyImage> decode_kitty(const std::string& bytes) {
  KittyImage out;
  std::string payload;
  std::size_t pos = bytes.find("\x1b_G");
  if (pos == std::string::npos) return std::nullopt;
  const std::size_t start = pos;
  std::size_t end = pos;
  bool first = true;
  while (pos != std::string::npos && pos == bytes.find("\x1b_G", end)) {
    const std::size_t stop = bytes.find("\x1b\\", pos);
    if (stop == std::string::npos) return std::nullopt;
    const std::string command = bytes.substr(pos + 3, stop - pos - 3);
    const std::size_t semicolon = command.find(';');
    std::map<std::string, std::string> keys;
    std::stringstream in(command.substr(0, semicolon));
    for (std::string kv; std::getline(in, kv, ',');) {
      const auto eq = kv.find('=');
      keys[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
    }
    if (first) out.keys = keys;
    first = false;
    const std::string data = semicolon == std::string::npos ? "" : command.substr(semicolon + 1);
    out.chunks.emplace_back(data.size(), keys["m"]);
    payload += base64_decode(data);
    end = stop + 2;
    pos = bytes.find("\x1b_G", end);
  }
  out.sequence = bytes.substr(start, end - start);
  if (out.keys["f"] == "100") {
    auto image = decode_png_bytes(payload);
    if (!image) return std::nullopt;
    out.image = std::move(*image);
    return out;
  }
  out.image.width = std::stoi(out.keys["s"]);
  out.image.height = std::stoi(out.keys["v"]);
  if (payload.size() != std::size_t(out.image.width) * out.image.height * 4) return std::nullopt;
  for (std::size_t i = 0; i < payload.size(); i += 4) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(payload[i + k]); };
    if (byte(3) < 128)
      out.image.pixels.push_back(std::nullopt);
    else
      out.image.pixels.push_back(Colour{byte(0), byte(1), byte(2)});
  }
  return out;
}

// An iTerm2 inline file: its arguments and the PNG it carries.
struct ItermImage {
  std::map<std::string, std::string> arguments;
  Image image;
  std::string sequence;
};

inline std::optional<ItermImage> decode_iterm(const std::string& bytes) {
  const std::string intro = "\x1b]1337;File=";
  const std::size_t start = bytes.find(intro);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t colon = bytes.find(':', start);
  const std::size_t bell = bytes.find('\a', start);
  if (colon == std::string::npos || bell == std::string::npos || bell < colon) return std::nullopt;
  ItermImage out;
  out.sequence = bytes.substr(start, bell + 1 - start);
  std::stringstream in(bytes.substr(start + intro.size(), colon - start - intro.size()));
  for (std::string kv; std::getline(in, kv, ';');) {
    const auto eq = kv.find('=');
    out.arguments[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
  }
  const std::string png = base64_decode(bytes.substr(colon + 1, bell - colon - 1));
  if (std::to_string(png.size()) != out.arguments["size"]) return std::nullopt;
  auto image = decode_png_bytes(png);
  if (!image) return std::nullopt;
  out.image = std::move(*image);
  return out;
}

struct SixelImage {
  Image image;
  std::string sequence;
};

// A plain sixel decoder: raster attributes, colour registers in percent, repeats, bands.
inline std::optional<SixelImage> decode_sixel(const std::string& bytes) {
  const std::size_t start = bytes.find("\x1bP");
  if (start == std::string::npos) return std::nullopt;
  const std::size_t q = bytes.find('q', start);
  const std::size_t stop = bytes.find("\x1b\\", start);
  if (q == std::string::npos || stop == std::string::npos) return std::nullopt;
  SixelImage out;
  out.sequence = bytes.substr(start, stop + 2 - start);
  const std::string body = bytes.substr(q + 1, stop - q - 1);
  std::size_t i = 0;
  auto number = [&] {
    int n = 0;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])))
      n = n * 10 + (body[i++] - '0');
    return n;
  };
  if (body.empty() || body[0] != '"') return std::nullopt;
  ++i;
  number(), ++i, number(), ++i;
  Image& image = out.image;
  image.width = number();
  ++i;
  image.height = number();
  image.pixels.assign(std::size_t(image.width) * image.height, std::nullopt);
  std::map<int, Colour> registers;
  int colour = 0, x = 0, band = 0;
  while (i < body.size()) {
    const char ch = body[i];
    if (ch == '#') {
      ++i;
      colour = number();
      if (i < body.size() && body[i] == ';') {
        ++i;
        number();
        int p[3];
        for (int& v : p) ++i, v = number();
        registers[colour] = {(p[0] * 255 + 50) / 100, (p[1] * 255 + 50) / 100,
                             (p[2] * 255 + 50) / 100};
      }
      continue;
    }
    if (ch == '$') {
      x = 0;
      ++i;
      continue;
    }
    if (ch == '-') {
      x = 0;
      ++band;
      ++i;
      continue;
    }
    int repeat = 1;
    if (ch == '!') {
      ++i;
      repeat = number();
    }
    if (i >= body.size()) break;
    const int bits = body[i++] - '?';
    if (bits < 0 || bits > 63) return std::nullopt;
    for (int k = 0; k < repeat; ++k, ++x) {
      for (int b = 0; b < 6; ++b) {
        const int y = band * 6 + b;
        if ((bits >> b & 1) && x < image.width && y < image.height)
          image.pixels[std::size_t(y) * image.width + x] = registers.at(colour);
      }
    }
  }
  return out;
}

}  // namespace zelv::testing

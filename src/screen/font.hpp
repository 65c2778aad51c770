#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace zelv::screen {

// One glyph: 16 rows, bit 15 of a row is its leftmost pixel; 8 or 16 pixels wide.
struct Glyph {
  std::array<std::uint16_t, 16> rows{};
  int width = 8;
};

// Glyphs of a GNU Unifont .hex file, looked up where the file lies (it is sorted by code point).
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The installed Unifont (Japanese-style first); nullptr when none is found.
  static std::unique_ptr<Font> open_installed();
  static std::unique_ptr<Font> open(const std::string& path);

  // nullptr when the font has no glyph for the character.
  const Glyph* glyph(char32_t code) const;

 private:
  Font(const char* data, std::size_t size) : data_(data), size_(size) {}
  bool find(char32_t code, Glyph& out) const;

  const char* data_;
  std::size_t size_;
  mutable std::unordered_map<char32_t, std::unique_ptr<Glyph>> cache_;
};

}  // namespace zelv::screen

/*
 * Maps a Unifont .hex file read-only and finds glyphs in it by binary search, without parsing it
 * as a whole. Opening hands the mapping to a Font, whose destructor releases it. A character's
 * first request goes through find, and later ones are answered from a cache that changes even in
 * the const lookup.
 */
#include "screen/font.hpp"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "files/file_io.hpp"

namespace zelv::screen {
namespace {

// Japanese-style glyphs first: the PC-98 showed JIS forms.
constexpr const char* kInstalledFonts[] = {
    "/usr/share/unifont/unifont_jp.hex",
    "/usr/share/unifont/unifont.hex",
    "/usr/local/share/unifont/unifont_jp.hex",
    "/usr/local/share/unifont/unifont.hex",
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The code point of the line starting at `p`, or -1 when it is no glyph line.
long line_code(const char* p, const char* end) {
  long code = 0;
  int digits = 0;
  for (; p < end && *p != ':'; ++p, ++digits) {
    const int v = hex_value(*p);
    // Seven digits are the most accepted, which keeps the value within 28 bits: it fits a long and
    // cannot be taken for the -1.
    if (v < 0 || digits > 6) return -1;
    code = code * 16 + v;
  }
  return (p < end && digits > 0) ? code : -1;
}

}  // namespace

Font::~Font() { munmap(const_cast<char*>(data_), size_); }

std::unique_ptr<Font> Font::open(const std::string& path) {
  const auto [file, error] = files::File::open_regular(path);
  if (error) return nullptr;
  struct stat info;
  void* map = MAP_FAILED;
  // An empty file cannot be mapped; it leaves `map` as MAP_FAILED and ends as nullptr.
  if (fstat(file.fd(), &info) == 0 && info.st_size > 0) {
    map =
        mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, file.fd(), 0);
    // Out of memory is not "no font": the caller must not report the font as missing.
    if (map == MAP_FAILED && errno == ENOMEM) throw std::bad_alloc();
  }
  if (map == MAP_FAILED) return nullptr;
  return std::unique_ptr<Font>(
      new Font(static_cast<const char*>(map), static_cast<std::size_t>(info.st_size)));
}

std::unique_ptr<Font> Font::open_installed() {
  for (const char* path : kInstalledFonts) {
    if (auto font = open(path)) return font;
  }
  return nullptr;
}

const Glyph* Font::glyph(char32_t code) const {
  if (auto it = cache_.find(code); it != cache_.end()) return it->second.get();
  auto glyph = std::make_unique<Glyph>();
  // A missing glyph is cached as a null pointer, so the file is searched once for it. Found glyphs
  // live on the heap, so the pointers handed out stay valid while the map grows, until the Font is
  // destroyed.
  if (!find(code, *glyph)) glyph.reset();
  return cache_.emplace(code, std::move(glyph)).first->second.get();
}

// Binary search over line starts: the file is sorted by code point.
bool Font::find(char32_t code, Glyph& out) const {
  const char* const begin = data_;
  const char* const end = data_ + size_;
  const char* lo = begin;
  const char* hi = end;
  while (lo < hi) {
    // The midpoint falls anywhere in a line, so it is walked back to that line's start. `lo` is
    // itself a line start, which bounds the walk.
    const char* mid = lo + (hi - lo) / 2;
    while (mid > lo && mid[-1] != '\n') --mid;
    const char* line_end =
        static_cast<const char*>(std::memchr(mid, '\n', static_cast<std::size_t>(end - mid)));
    if (line_end == nullptr) line_end = end;
    const long found = line_code(mid, line_end);
    // A line without a code gives no direction to go on in, so the search ends as if the glyph
    // were missing.
    if (found < 0) return false;
    if (static_cast<char32_t>(found) == code) {
      const char* hex = static_cast<const char*>(
                            std::memchr(mid, ':', static_cast<std::size_t>(line_end - mid))) +
                        1;
      const long digits = line_end - hex;
      // Sixteen rows of 2 digits make 32 for a narrow glyph, and sixteen of 4 make 64 for a wide
      // one.
      if (digits != 32 && digits != 64) return false;
      out.width = digits == 32 ? 8 : 16;
      const int per_row = out.width / 4;
      for (int row = 0; row < 16; ++row) {
        unsigned bits = 0;
        for (int i = 0; i < per_row; ++i)
          bits = bits * 16 + static_cast<unsigned>(hex_value(hex[row * per_row + i]));
        // A narrow row moves to the high byte, 0x18 becoming 0x1800, so bit 15 is the leftmost
        // pixel at both widths.
        out.rows[row] = static_cast<std::uint16_t>(out.width == 8 ? bits << 8 : bits);
      }
      return true;
    }
    if (static_cast<char32_t>(found) < code) {
      lo = line_end + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

}  // namespace zelv::screen

// Sprites drawn over the exported picture, each case's dots worked out by hand from the tables.
#include "render/sprites.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace zelv::render {
namespace {

constexpr SpriteTables kMode1{SpriteMode::one, 0x1B00, 0x3800};
constexpr SpriteTables kMode2{SpriteMode::two, 0x7600, 0x7800};

// A dump of the whole video memory with its sprite tables filled in.
class Vram {
 public:
  explicit Vram(const SpriteTables& tables) : tables_(tables) {
    buffer_->fill(0);
    (*buffer_)[0] = 0xFE;
    set_end_address(buffer_->data(), 0xFFFF);
  }
  // Mode 1: the colour is the attribute's fourth byte.
  void sprite(int plane, int y, int x, int name, int colour = 0) {
    std::uint8_t* a = at(tables_.attributes + 4 * std::size_t(plane));
    a[0] = static_cast<std::uint8_t>(y);
    a[1] = static_cast<std::uint8_t>(x);
    a[2] = static_cast<std::uint8_t>(name);
    a[3] = static_cast<std::uint8_t>(colour);
  }
  // Mode 2: the colour bytes of the plane's lines.
  void colours(int plane, std::initializer_list<int> lines) {
    std::uint8_t* c = at(tables_.attributes - 512 + 16 * std::size_t(plane));
    for (const int line : lines) *c++ = static_cast<std::uint8_t>(line);
  }
  void pattern(int name, int row, int bits) {
    *at(tables_.patterns + 8 * std::size_t(name) + std::size_t(row)) =
        static_cast<std::uint8_t>(bits);
  }
  void end(int plane) {
    *at(tables_.attributes + 4 * std::size_t(plane)) = tables_.mode == SpriteMode::one ? 208 : 216;
  }
  const ImageBuffer& buffer() const { return *buffer_; }

 private:
  std::uint8_t* at(std::size_t address) { return buffer_->data() + kBsaveHeaderSize + address; }
  SpriteTables tables_;
  std::unique_ptr<ImageBuffer> buffer_ = std::make_unique<ImageBuffer>();
};

struct Dot {
  int x;
  int y;
  int value;
};

int pixel(const PictureShape& shape, const std::vector<std::uint8_t>& rows, int x, int y) {
  const std::uint8_t byte = rows[static_cast<std::size_t>(y) * shape.row_bytes() +
                                 static_cast<std::size_t>(x * shape.bits_per_pixel / 8)];
  const int per_byte = 8 / shape.bits_per_pixel;
  const int shift = 8 - shape.bits_per_pixel * (x % per_byte + 1);
  return byte >> shift & ((1 << shape.bits_per_pixel) - 1);
}

struct Case {
  const char* what;
  SpriteTables tables;
  SpriteSize size;
  PictureShape shape;
  int line_repeat;
  void (*fill)(Vram&);
  std::vector<Dot> expected;  // every other pixel stays 0
};

constexpr PictureShape kScreen2{256, 192, 4};
constexpr PictureShape kScreen5{256, 212, 4};
constexpr PictureShape kScreen7{512, 424, 4};
constexpr PictureShape kScreen6{512, 424, 2};
constexpr auto k8 = SpriteSize::size8;

void one_8x8_dot(Vram& v) {
  v.pattern(0, 0, 0x80);
  v.sprite(0, 9, 3, 0);
  v.colours(0, {14});
  v.end(1);
}

const Case kCases[] = {
    {"mode 1, 8x8",
     kMode1,
     k8,
     kScreen2,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       v.pattern(0, 7, 0x01);
       v.sprite(0, 9, 20, 0, 5);
       v.end(1);
     },
     {{20, 10, 5}, {27, 17, 5}}},
    {"mode 1, 8x8 magnified",
     kMode1,
     SpriteSize::size8_magnified,
     kScreen2,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       v.pattern(0, 7, 0x01);
       v.sprite(0, 9, 20, 0, 5);
       v.end(1);
     },
     {{20, 10, 5},
      {21, 10, 5},
      {20, 11, 5},
      {21, 11, 5},
      {34, 24, 5},
      {35, 24, 5},
      {34, 25, 5},
      {35, 25, 5}}},
    {"mode 1, 16x16: name 7 is 4, the right column 16 bytes on, y 255 the top line",
     kMode1,
     SpriteSize::size16,
     kScreen2,
     1,
     [](Vram& v) {
       v.pattern(4, 0, 0x80);
       v.pattern(4, 16, 0x01);
       v.pattern(4, 15, 0x01);
       v.sprite(0, 255, 100, 7, 9);
       v.end(1);
     },
     {{100, 0, 9}, {115, 0, 9}, {107, 15, 9}}},
    {"mode 1, 16x16 magnified",
     kMode1,
     SpriteSize::size16_magnified,
     kScreen2,
     1,
     [](Vram& v) {
       v.pattern(4, 0, 0x80);
       v.pattern(4, 16, 0x01);
       v.pattern(4, 15, 0x01);
       v.sprite(0, 0, 0, 4, 9);
       v.end(1);
     },
     {{0, 1, 9},
      {1, 1, 9},
      {0, 2, 9},
      {1, 2, 9},
      {30, 1, 9},
      {31, 1, 9},
      {30, 2, 9},
      {31, 2, 9},
      {14, 31, 9},
      {15, 31, 9},
      {14, 32, 9},
      {15, 32, 9}}},
    {"mode 1: 208 ends the table",
     kMode1,
     k8,
     kScreen2,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       v.sprite(0, 208, 0, 0, 5);
       v.sprite(1, 9, 20, 0, 5);
       v.end(2);
     },
     {}},
    {"mode 1: four a line, a later line unaffected",
     kMode1,
     k8,
     kScreen2,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       for (int p = 0; p < 5; ++p) v.sprite(p, 49, 10 * p, 0, p + 1);
       v.sprite(5, 59, 0, 0, 6);
       v.end(6);
     },
     {{0, 50, 1}, {10, 50, 2}, {20, 50, 3}, {30, 50, 4}, {0, 60, 6}}},
    {"mode 1: the lower plane in front, colour 0 shows the one behind",
     kMode1,
     k8,
     kScreen2,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       v.sprite(0, 9, 10, 0, 3);
       v.sprite(1, 9, 10, 0, 4);
       v.sprite(2, 19, 10, 0, 0);
       v.sprite(3, 19, 10, 0, 6);
       v.end(4);
     },
     {{10, 10, 3}, {10, 20, 6}}},
    {"mode 1: EC moves 32 dots left, off the left edge",
     kMode1,
     k8,
     kScreen2,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x81);
       v.sprite(0, 9, 30, 0, 0x85);
       v.sprite(1, 19, 40, 0, 0x87);
       v.end(2);
     },
     {{5, 10, 5}, {8, 20, 7}, {15, 20, 7}}},
    {"mode 1: the right and bottom edges, and a sprite above the top",
     kMode1,
     k8,
     kScreen2,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x81);
       v.pattern(0, 7, 0x81);
       v.sprite(0, 9, 252, 0, 2);
       v.sprite(1, 184, 0, 0, 3);
       v.sprite(2, 250, 100, 0, 4);
       v.end(3);
     },
     {{252, 10, 2}, {252, 17, 2}, {0, 185, 3}, {7, 185, 3}, {100, 2, 4}, {107, 2, 4}}},
    {"mode 2: a colour a line",
     kMode2,
     k8,
     kScreen5,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       v.pattern(0, 1, 0x80);
       v.sprite(0, 19, 5, 0);
       v.colours(0, {2, 7});
       v.end(1);
     },
     {{5, 20, 2}, {5, 21, 7}}},
    {"mode 2: CC ORs with the sprite above; a second CC 0 sprite ends the OR",
     kMode2,
     k8,
     kScreen5,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       v.pattern(1, 0, 0xC0);
       v.sprite(0, 9, 10, 0);
       v.colours(0, {0x01});
       v.sprite(1, 9, 10, 1);
       v.colours(1, {0x42});
       v.sprite(2, 19, 10, 0);
       v.colours(2, {0x01});
       v.sprite(3, 19, 10, 0);
       v.colours(3, {0x04});
       v.sprite(4, 19, 10, 0);
       v.colours(4, {0x42});
       v.end(5);
     },
     {{10, 10, 3}, {11, 10, 2}, {10, 20, 1}}},
    {"mode 2: CC without a CC 0 sprite above on its line is not shown; IC changes nothing",
     kMode2,
     k8,
     kScreen5,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       v.sprite(0, 9, 10, 0);
       v.colours(0, {0x42});
       v.sprite(1, 9, 20, 0);
       v.colours(1, {0x23});
       v.sprite(2, 19, 30, 0);
       v.colours(2, {0x05});
       v.sprite(3, 29, 30, 0);
       v.colours(3, {0x46});
       v.end(4);
     },
     {{20, 10, 3}, {30, 20, 5}}},
    {"mode 2: 216 ends the table, 208 does not",
     kMode2,
     k8,
     kScreen5,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       v.sprite(0, 208, 10, 0);
       v.colours(0, {5});
       v.end(1);
       v.sprite(2, 9, 10, 0);
       v.colours(2, {6});
     },
     {{10, 209, 5}}},
    {"mode 2: eight a line",
     kMode2,
     k8,
     kScreen5,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       for (int p = 0; p < 9; ++p) {
         v.sprite(p, 49, 10 * p, 0);
         v.colours(p, {p + 1});
       }
       v.end(9);
     },
     {{0, 50, 1},
      {10, 50, 2},
      {20, 50, 3},
      {30, 50, 4},
      {40, 50, 5},
      {50, 50, 6},
      {60, 50, 7},
      {70, 50, 8}}},
    {"mode 2: EC a line",
     kMode2,
     k8,
     kScreen5,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       v.pattern(0, 1, 0x80);
       v.sprite(0, 9, 40, 0);
       v.colours(0, {0x83, 0x03});
       v.end(1);
     },
     {{8, 10, 3}, {40, 11, 3}}},
    {"mode 2: 16x16 magnified, a line's colour for both of its lines",
     kMode2,
     SpriteSize::size16_magnified,
     kScreen5,
     1,
     [](Vram& v) {
       v.pattern(0, 0, 0x80);
       v.pattern(0, 31, 0x01);
       v.sprite(0, 0, 0, 0);
       v.colours(0, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9});
       v.end(1);
     },
     {{0, 1, 5},
      {1, 1, 5},
      {0, 2, 5},
      {1, 2, 5},
      {30, 31, 9},
      {31, 31, 9},
      {30, 32, 9},
      {31, 32, 9}}},
    {"SCREEN 7: a dot two pixels wide on two rows",
     kMode2,
     k8,
     kScreen7,
     2,
     one_8x8_dot,
     {{6, 20, 14}, {7, 20, 14}, {6, 21, 14}, {7, 21, 14}}},
    {"SCREEN 6: the code's high bits left, low bits right",
     kMode2,
     k8,
     kScreen6,
     2,
     one_8x8_dot,
     {{6, 20, 3}, {7, 20, 2}, {6, 21, 3}, {7, 21, 2}}},
};

TEST(Sprites, DrawTheDotsWorkedOutByHand) {
  for (const Case& c : kCases) {
    Vram vram(c.tables);
    c.fill(vram);
    std::vector<std::uint8_t> rows(c.shape.bytes());
    draw_sprites(vram.buffer(), c.tables, c.size, c.shape, c.line_repeat, rows, {});
    std::vector<int> expected(static_cast<std::size_t>(c.shape.width * c.shape.height));
    for (const Dot& d : c.expected) {
      expected[static_cast<std::size_t>(d.y * c.shape.width + d.x)] = d.value;
    }
    int wrong = 0;
    for (int y = 0; y < c.shape.height; ++y) {
      for (int x = 0; x < c.shape.width; ++x) {
        const int want = expected[static_cast<std::size_t>(y * c.shape.width + x)];
        const int got = pixel(c.shape, rows, x, y);
        if (got != want && ++wrong <= 4) {
          ADD_FAILURE() << c.what << ": (" << x << ", " << y << ") " << got << ", not " << want;
        }
      }
    }
  }
}

TEST(Sprites, ReplaceOnlyTheirOwnPixels) {
  Vram vram(kMode2);
  one_8x8_dot(vram);
  std::vector<std::uint8_t> rows(kScreen5.bytes(), 0x77);
  draw_sprites(vram.buffer(), kMode2, k8, kScreen5, 1, rows, {});
  EXPECT_EQ(rows[10 * 128 + 1], 0x7E);  // x 3 is the low half of byte 1
  rows[10 * 128 + 1] = 0x77;
  EXPECT_EQ(rows, std::vector<std::uint8_t>(kScreen5.bytes(), 0x77));
}

TEST(Sprites, DirectColourKindsTakeTheColourOfTheCode) {
  Vram vram(kMode2);
  one_8x8_dot(vram);
  const PictureShape shape{256, 212, 24};
  std::array<Rgb8, kPaletteEntries> colours{};
  colours[14] = {10, 20, 30};
  std::vector<std::uint8_t> rows(shape.bytes());
  draw_sprites(vram.buffer(), kMode2, k8, shape, 1, rows, colours);
  const std::size_t at = 10 * shape.row_bytes() + 3 * 3;
  EXPECT_EQ((std::vector<std::uint8_t>(rows.begin() + at, rows.begin() + at + 3)),
            (std::vector<std::uint8_t>{10, 20, 30}));
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0), static_cast<long>(rows.size() - 3));
}

// The data book's fixed colours of SCREEN 8's sprites as bytes of its picture, green, red, blue.
TEST(Sprites, Screen8TakesTheFixedColoursOfItsSprites) {
  const SpriteTables screen8{SpriteMode::two, 0xFA00, 0xF000};
  Vram vram(screen8);
  vram.pattern(0, 0, 0xC0);
  vram.sprite(0, 9, 3, 0);
  vram.colours(0, {8});
  vram.sprite(1, 19, 3, 0);
  vram.colours(1, {9});
  vram.end(2);
  const PictureShape shape{256, 212, 8};
  std::vector<std::uint8_t> rows(shape.bytes());
  draw_sprites(vram.buffer(), screen8, k8, shape, 1, rows, {});
  EXPECT_EQ(rows[10 * 256 + 3], 0b100'111'01);  // 8: green 4, red 7, blue 2
  EXPECT_EQ(rows[10 * 256 + 4], 0b100'111'01);
  EXPECT_EQ(rows[20 * 256 + 3], 0b000'000'11);  // 9: blue 7
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0), static_cast<long>(rows.size() - 4));
}

TEST(Sprites, OnlyADumpHoldingTheWholeTablesHasThem) {
  struct Case {
    SpriteTables tables;
    std::size_t end;         // the header's end address
    std::size_t file_bytes;  // header included
    bool holds;
  };
  const SpriteTables screen7{SpriteMode::two, 0xFA00, 0xF000};
  for (const Case& c :
       {Case{kMode2, 0x7FFF, 7 + 0x8000, true}, Case{kMode2, 0x7FFE, 7 + 0x8000, false},
        Case{kMode2, 0x7FFF, 7 + 0x7FFF, false}, Case{kMode2, 0x69FF, 7 + 0x6A00, false},
        Case{kMode1, 0x3FFF, 7 + 0x4000, true}, Case{kMode1, 0x37FF, 7 + 0x3800, false},
        Case{screen7, 0xFA9F, 7 + 0xFAA0, true}, Case{screen7, 0xF9FF, 7 + 0xFA00, false},
        Case{{}, 0xFFFF, kImageBufferSize, false}}) {
    Vram vram(c.tables);
    auto buffer = std::make_unique<ImageBuffer>(vram.buffer());
    set_end_address(buffer->data(), c.end);
    EXPECT_EQ(holds_sprite_tables(*buffer, c.file_bytes, c.tables), c.holds)
        << std::hex << c.tables.attributes << " " << c.end << " " << c.file_bytes;
  }
}

}  // namespace
}  // namespace zelv::render

// SCREEN 3, interlaced pairs of the palette kinds and COPY pictures on the PC-98 screen and in the
// export, against the plain readings of tests/support/picture_decoders.hpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "format/copy_picture.hpp"
#include "format/run_length.hpp"
#include "render/picture.hpp"
#include "render/render.hpp"
#include "sample_dumps.hpp"
#include "support/picture_decoders.hpp"
#include "support/render_rig.hpp"

namespace zelv::render {
namespace {

using screen::kScreenHeight;
using screen::kScreenWidth;
using testing::corrections;
using testing::zero_buffer;
using Rig = testing::RenderRig;
using Bytes = std::vector<std::uint8_t>;

std::unique_ptr<ImageBuffer> placed(const Bytes& file, ScreenKind kind) {
  auto buffer = zero_buffer();
  place_dump(file, kind, *buffer);
  return buffer;
}

const std::uint8_t* vram_of(const ImageBuffer& buffer) { return buffer.data() + 7; }

// The first row that differs, or -1.
int first_difference(const Rig& a, const Rig& b) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (a.at(x, y) != b.at(x, y)) return y;
    }
  }
  return -1;
}

// Random bytes in the pattern tables, the sample's names and table: every line as the SCREEN 5
// line of the plain reading's indices, in every correction.
TEST(Screen3, DrawsAsScreen5LinesOfTheBlocksIndices) {
  auto blocks = placed(samples::screen3_blocks(), ScreenKind::screen3);
  auto as5 = zero_buffer();
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int index = testing::screen3_index(vram_of(*blocks), x, y);
      auto& byte = (*as5)[7 + y * 128 + x / 2];
      byte = static_cast<std::uint8_t>(x % 2 ? byte | index : index << 4);
    }
  }
  for (bool fix_x : {false, true}) {
    for (bool fix_y : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "fix_x " << fix_x << " fix_y " << fix_y);
      Rig three, five;
      render_screen3(*blocks, corrections(fix_x, fix_y), {}, three.carry, three.display);
      // SCREEN 5 draws 200 lines: its lines 192 to 199 are zeros, as SCREEN 3 leaves them.
      render_screen5(*as5, corrections(fix_x, fix_y), {}, five.carry, five.display);
      EXPECT_EQ(three.keys.polls(), 192);
      EXPECT_EQ(first_difference(three, five), -1);
    }
  }
  std::vector<std::uint8_t> rows;
  std::vector<Rgb8> palette;
  const PictureShape shape = dump_picture(ScreenKind::screen3, *blocks, {}, palette, rows);
  ASSERT_EQ(shape.width, 256);
  ASSERT_EQ(shape.height, 192);
  EXPECT_TRUE(std::equal(rows.begin(), rows.end(), as5->begin() + 7));
}

// A file that ends before the end of the name table takes the power-on names, all of them.
TEST(Screen3, ShortFileTakesThePowerOnNames) {
  Bytes vram(0x0A00, 0);
  vram[0x0800] = 0x77;  // inside the table the file holds: still replaced
  for (int name = 0; name < 256; ++name) vram[static_cast<std::size_t>(name * 8)] = 0x12;
  auto buffer = placed(samples::bsave(vram), ScreenKind::screen3);
  for (int y : {0, 31, 32, 191}) {
    for (int x : {0, 8, 255}) {
      EXPECT_EQ((*buffer)[7 + 0x0800 + y / 8 * 32 + x / 8], y / 32 * 32 + x / 8) << x << ", " << y;
    }
  }
  Bytes whole(0x0B00, 0);
  whole[0x0800] = 0x77;
  EXPECT_EQ((*placed(samples::bsave(whole), ScreenKind::screen3))[7 + 0x0800], 0x77);
}

// The row of a line of `kind` drawn alone, as line 0 of a page.
std::vector<std::uint8_t> line_row(ScreenKind kind, const std::uint8_t* line, bool fix_x) {
  auto buffer = zero_buffer();
  const auto bytes = static_cast<std::size_t>(facts_of(kind).bytes_per_line);
  std::copy_n(line, bytes, buffer->begin() + 7);
  Rig rig;
  CarryState carry;
  render_picture(kind, *buffer, corrections(fix_x, false), carry, rig.display);
  return {rig.display.row(0), rig.display.row(0) + kScreenWidth};
}

// Each of the 424 lines one row high, page 0 on even lines; with correction lines 0, 16, 32 ...
// drawn over by the next; rows below the last line stay index 0.
TEST(Interlaced, PaletteKindsLineByLine) {
  const Bytes card = samples::screen7_test_card();
  const std::pair<ScreenKind, Bytes> pages[] = {
      {ScreenKind::screen5, samples::screen5_colour_bars()},
      {ScreenKind::screen6, samples::screen6_bands()},
      {ScreenKind::screen7, card}};
  for (const auto& [kind, dump] : pages) {
    auto page0 = placed(dump, kind), page1 = placed(samples::second_page(dump), kind);
    const auto bytes = facts_of(kind).bytes_per_line;
    for (bool fix_x : {false, true}) {
      for (bool fix_y : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(kind) << " fix_x " << fix_x << " fix_y " << fix_y);
        std::vector<std::vector<std::uint8_t>> expected(kScreenHeight,
                                                        std::vector<std::uint8_t>(kScreenWidth));
        for (int n = 0, y = 0; n < 424; ++n) {
          const ImageBuffer& page = n % 2 ? *page1 : *page0;
          if (y < kScreenHeight) expected[y] = line_row(kind, vram_of(page) + n / 2 * bytes, fix_x);
          if (!(fix_y && n % 16 == 0)) ++y;
        }
        Rig rig;
        CarryState carry;
        ASSERT_TRUE(render_interlaced(kind, {*page0, *page1}, corrections(fix_x, fix_y), carry,
                                      rig.display));
        EXPECT_EQ(rig.keys.polls(), 424);
        for (int y = 0; y < kScreenHeight; ++y) {
          ASSERT_TRUE(std::equal(expected[y].begin(), expected[y].end(), rig.display.row(y)))
              << "row " << y;
        }
      }
    }
  }
  // A space after a line that the next would draw over leaves it on its row.
  auto page0 = placed(samples::screen7_test_card(), ScreenKind::screen7);
  auto page1 = placed(samples::second_page(samples::screen7_test_card()), ScreenKind::screen7);
  for (int poll : {1, 17, 33, 2}) {
    SCOPED_TRACE(poll);
    Rig cut({{poll, ' '}});
    CarryState carry;
    render_interlaced(ScreenKind::screen7, {*page0, *page1}, corrections(true, true), carry,
                      cut.display);
    const int line = poll - 1, row = line - (line + 15) / 16;
    const ImageBuffer& page = line % 2 ? *page1 : *page0;
    const auto expected = line_row(ScreenKind::screen7, vram_of(page) + line / 2 * 256, true);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), cut.display.row(row)));
    EXPECT_EQ(cut.at(0, row + 1), 0);
  }
  Rig rig;
  CarryState carry;
  auto tiles = placed(samples::screen2_tiles(), ScreenKind::screen2);
  EXPECT_FALSE(render_interlaced(ScreenKind::screen2, {*tiles, *tiles}, {}, carry, rig.display));
}

// 424 rows, page 0's lines on even rows and page 1's on odd ones, none doubled.
TEST(Interlaced, ExportInterleavesThePages) {
  const std::pair<ScreenKind, Bytes> pages[] = {
      {ScreenKind::screen5, samples::screen5_colour_bars()},
      {ScreenKind::screen7, samples::screen7_test_card()},
      {ScreenKind::screen8, samples::screen8_photo(2)},
      {ScreenKind::screen12, samples::screen12_colour_wheel()},
      {ScreenKind::screen10, samples::screen10_framed_wheel()}};
  for (const auto& [kind, dump] : pages) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto page0 = placed(dump, kind), page1 = placed(samples::second_page(dump), kind);
    std::vector<Rgb8> palette, single_palette;
    std::vector<std::uint8_t> rows, rows0, rows1;
    const PictureShape shape = interlaced_picture(kind, *page0, *page1, {}, palette, rows);
    const PictureShape single = dump_picture(kind, *page0, {}, single_palette, rows0);
    dump_picture(kind, *page1, {}, single_palette, rows1);
    ASSERT_EQ(shape.width, single.width);
    ASSERT_EQ(shape.height, 424);
    EXPECT_EQ(palette.size(), single_palette.size());
    const std::size_t row = shape.row_bytes(), repeat = facts_of(kind).export_line_repeat;
    for (std::size_t n = 0; n < 212; ++n) {
      ASSERT_TRUE(std::equal(rows.begin() + 2 * n * row, rows.begin() + (2 * n + 1) * row,
                             rows0.begin() + n * repeat * row))
          << n;
      ASSERT_TRUE(std::equal(rows.begin() + (2 * n + 1) * row, rows.begin() + (2 * n + 2) * row,
                             rows1.begin() + n * repeat * row))
          << n;
    }
  }
}

TEST(CopyPicture, ShapeAndLengthMustAgree) {
  struct Case {
    ScreenKind kind;
    int width, height;
    int length_delta;
    bool accepted;
  };
  const Case cases[] = {
      {ScreenKind::screen5, 101, 57, 0, true},   {ScreenKind::screen5, 101, 57, 1, false},
      {ScreenKind::screen5, 101, 57, -1, false}, {ScreenKind::screen5, 256, 212, 0, true},
      {ScreenKind::screen5, 257, 1, 0, false},   {ScreenKind::screen5, 1, 213, 0, false},
      {ScreenKind::screen5, 0, 5, 0, false},     {ScreenKind::screen7, 512, 212, 0, true},
      {ScreenKind::screen6, 3, 3, 0, true},      {ScreenKind::screen8, 255, 1, 0, true},
      {ScreenKind::screen12, 102, 99, 0, true},  {ScreenKind::screen10, 7, 7, 0, true},
      {ScreenKind::screen2, 8, 8, 0, false},     {ScreenKind::screen3, 8, 8, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.kind) << " " << c.width << "x"
                                      << c.height << " " << c.length_delta);
    const int bits = std::max(pixel_bits(c.kind), 1);
    Bytes file = {static_cast<std::uint8_t>(c.width), static_cast<std::uint8_t>(c.width >> 8),
                  static_cast<std::uint8_t>(c.height), static_cast<std::uint8_t>(c.height >> 8)};
    file.resize(static_cast<std::size_t>(4 + (c.width * c.height * bits + 7) / 8 + c.length_delta));
    const auto shape = copy_picture_shape(c.kind, file);
    ASSERT_EQ(shape.has_value(), c.accepted);
    if (shape) {
      EXPECT_EQ(shape->width, c.width);
    }
  }
}

// Odd widths run the pixels on across rows mid-byte; the export keeps the part that was saved.
TEST(CopyPicture, PixelsAtTheirPlacesAndExportedAsSaved) {
  const std::pair<ScreenKind, Bytes> dumps[] = {
      {ScreenKind::screen5, samples::screen5_colour_bars()},
      {ScreenKind::screen6, samples::screen6_bands()},
      {ScreenKind::screen7, samples::screen7_test_card()},
      {ScreenKind::screen8, samples::screen8_photo(4)}};
  for (const auto& [kind, dump] : dumps) {
    SCOPED_TRACE(static_cast<int>(kind));
    const int bits = pixel_bits(kind), line = facts_of(kind).bytes_per_line;
    const int width = facts_of(kind).export_width - 13, height = 77;
    const Bytes file = samples::copy_picture(dump, bits, line, width, height);
    const auto shape = copy_picture_shape(kind, file);
    ASSERT_TRUE(shape);
    auto buffer = zero_buffer();
    buffer->fill(0x5A);
    place_copy_picture(kind, *shape, file, *buffer);
    for (int y = 0; y < 212; ++y) {
      for (int x = 0; x < facts_of(kind).export_width; ++x) {
        const int expected =
            y < height && x < width
                ? testing::copy_pixel(file.data() + 4, static_cast<std::size_t>(y * width + x),
                                      bits)
                : 0;
        ASSERT_EQ(testing::line_pixel(vram_of(*buffer) + y * line, x, bits), expected)
            << x << ", " << y;
      }
    }
    std::vector<Rgb8> palette;
    std::vector<std::uint8_t> rows;
    const PictureShape out = dump_picture(kind, *buffer, {}, palette, rows, {width, height});
    const int repeat = facts_of(kind).export_line_repeat;
    ASSERT_EQ(out.width, width);
    ASSERT_EQ(out.height, height * repeat);
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(testing::line_pixel(rows.data() + y * out.row_bytes(), x, bits),
                  testing::line_pixel(vram_of(*buffer) + y / repeat * line, x, bits));
      }
    }
  }
}

}  // namespace
}  // namespace zelv::render

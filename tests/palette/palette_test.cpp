#include "palette/palette.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "format/names.hpp"
#include "screen/display.hpp"
#include "support/scripted_front_end.hpp"

namespace zelv::palette {
namespace {

namespace fs = std::filesystem;
using Table = std::array<std::uint8_t, kPaletteTableSize>;
// Display levels in the .rgb file's order.
using Levels = std::array<std::uint8_t, kRgbFileSize>;

Levels flat(const screen::DisplayPalette& colours) {
  Levels levels{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    levels[3 * i] = colours[i].red;
    levels[3 * i + 1] = colours[i].green;
    levels[3 * i + 2] = colours[i].blue;
  }
  return levels;
}

Levels shown(const MsxPalette& msx) { return flat(shown_as_they_are(msx).display); }

// --- decoding MSX tables ---

TEST(TableColours, LevelsAndIgnoredBits) {
  Table table{};
  const std::uint8_t entries[][2] = {{0x00, 0x00}, {0x77, 0x07}, {0x25, 0x06},
                                     {0xFF, 0xFF}, {0x88, 0xF8}, {0x10, 0x02}};
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    table[2 * i] = entries[i][0];
    table[2 * i + 1] = entries[i][1];
  }
  const Levels colours = shown(table_colours(table, 32));
  const std::uint8_t expected[][3] = {{1, 1, 1},    {15, 15, 15}, {5, 13, 11},
                                      {15, 15, 15}, {1, 1, 1},    {3, 5, 1}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(colours[3 * i], expected[i][0]) << "entry " << i;
    EXPECT_EQ(colours[3 * i + 1], expected[i][1]) << "entry " << i;
    EXPECT_EQ(colours[3 * i + 2], expected[i][2]) << "entry " << i;
  }
  // Entries 6 to 15 are (0x00, 0x00): black at level 1, never 0.
  for (std::size_t i = 18; i < 48; ++i) EXPECT_EQ(colours[i], 1) << "byte " << i;
}

// The MSX2 power-on palette at display levels.
constexpr Levels kPowerOn = {1, 1,  1,  1, 1, 1, 3,  13, 3,  7,  15, 7,  3,  3,  15, 5,
                             7, 15, 11, 3, 3, 5, 13, 15, 15, 3,  3,  15, 7,  7,  13, 13,
                             3, 13, 13, 9, 3, 9, 3,  13, 5,  11, 11, 11, 11, 15, 15, 15};

TEST(TableColours, EntriesNotWhollySuppliedTakeThePowerOnPalette) {
  Table white;
  white.fill(0x77);  // (7, 7, 7) wherever the table is read
  EXPECT_EQ(shown(table_colours(white, 0)), kPowerOn);

  // 5 bytes: entries 0 and 1 whole, entry 2 only half there.
  Levels expected = kPowerOn;
  std::fill_n(expected.begin(), 6, 15);
  EXPECT_EQ(shown(table_colours(white, 5)), expected);

  // 31 bytes: only entry 15 lacks its second byte.
  expected.fill(15);
  EXPECT_EQ(shown(table_colours(white, 31)), expected);
  EXPECT_EQ(shown(table_colours(white, 32)), expected);
}

TEST(FixedColours, FixedPaletteAndGreyRamp) {
  const Levels fixed = {1,  1,  1,  1,  1, 15, 15, 1,  1, 15, 1, 15, 1, 15, 1, 1,
                        15, 15, 15, 15, 1, 15, 15, 15, 1, 1,  1, 1,  1, 7,  7, 1,
                        1,  7,  1,  7,  1, 7,  1,  1,  7, 7,  7, 7,  1, 7,  7, 7};
  EXPECT_EQ(flat(fixed_colours(MonoMode::off)), fixed);
  Levels ramp;
  for (int i = 0; i < 16; ++i) ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = i;
  EXPECT_EQ(flat(fixed_colours(MonoMode::plain_grey)), ramp);
  EXPECT_EQ(flat(fixed_colours(MonoMode::dithered_grey)), ramp);
}

// --- the colours of a dump without palette file ---

std::unique_ptr<ImageBuffer> buffer_with_table(std::size_t offset, std::uint8_t first,
                                               std::uint8_t second) {
  auto buffer = std::make_unique<ImageBuffer>();
  for (std::size_t i = 0; i < kPaletteTableSize; i += 2) {
    (*buffer)[offset + i] = first;
    (*buffer)[offset + i + 1] = second;
  }
  return buffer;
}

TEST(DumpColours, EachKindsSource) {
  const MsxPalette power_on = table_colours(Table{}, 0);
  const MsxColour grey{2, 3, 1};  // 0x21, 0x03
  const MsxPalette all_grey = [&] {
    MsxPalette p;
    p.fill(grey);
    return p;
  }();
  struct Case {
    ScreenKind kind;
    std::size_t file_bytes;  // from the table's first byte
    bool fixed;
    MsxPalette msx;
  };
  const Case cases[] = {
      {ScreenKind::screen5, 32, false, all_grey},
      {ScreenKind::screen7, 3, false,
       [&] {  // one entry whole, the rest power-on
         MsxPalette p = power_on;
         p[0] = grey;
         return p;
       }()},
      {ScreenKind::screen6, 0, false, power_on},
      {ScreenKind::screen2, 32, false, all_grey},
      {ScreenKind::screen2, 31, false, power_on},  // not whole: not taken at all
      {ScreenKind::screen3, 32, false, all_grey},  // its table at 0x2020
      {ScreenKind::screen3, 31, false, power_on},
      {ScreenKind::screen10, 32, true, all_grey},  // fixed on screen, the table for its pixels
      {ScreenKind::screen8, 32, true, {}},
  };
  for (const Case& c : cases) {
    const std::size_t offset = layout_of(c.kind).palette_table_offset;
    const auto buffer = buffer_with_table(offset == 0 ? 0x100 : offset, 0x21, 0x03);
    const std::size_t bytes = offset + c.file_bytes;
    for (const MonoMode mono : {MonoMode::off, MonoMode::plain_grey}) {
      const EntryColours colours = dump_colours(c.kind, *buffer, bytes, mono);
      EXPECT_EQ(colours.msx, c.msx) << static_cast<int>(c.kind) << " " << c.file_bytes;
      const screen::DisplayPalette display =
          c.fixed ? fixed_colours(mono) : shown_as_they_are(c.msx).display;
      EXPECT_EQ(colours.display, display) << static_cast<int>(c.kind) << " " << c.file_bytes;
    }
  }
}

TEST(DumpColours, ScreenTwoAndThreeTablesMustBePlausible) {
  // Bit 3 of a level set: no MSX table; all zero: none saved.
  for (const auto& [kind, offset] : {std::pair{ScreenKind::screen2, std::size_t{0x1B87}},
                                     std::pair{ScreenKind::screen3, std::size_t{0x2027}}}) {
    for (const auto& [first, second] :
         {std::pair<std::uint8_t, std::uint8_t>{0x28, 0x00}, {0, 0}}) {
      const auto buffer = buffer_with_table(offset, first, second);
      const EntryColours colours = dump_colours(kind, *buffer, offset + 32, MonoMode::off);
      EXPECT_EQ(colours.msx, table_colours(Table{}, 0)) << static_cast<int>(kind);
    }
  }
}

TEST(FileNames, FromTheBaseName) {
  EXPECT_EQ(palette_file_name("A:PICS/PIC", '5'), "A:PICS/PIC.PL5");
  EXPECT_EQ(palette_file_name("pic", '7'), "pic.PL7");
  EXPECT_EQ(rgb_file_name("PIC"), "PIC.rgb");
}

// --- files ---

class PaletteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelv_palette_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::uint8_t> read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::vector<std::uint8_t> counting(std::size_t n, std::uint8_t from = 0) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(from + i);
    return bytes;
  }

  fs::path dir_;
};

TEST_F(PaletteFiles, ReadsAtMost48Bytes) {
  write("PIC.PL5", counting(100, 1));
  std::vector<std::uint8_t> dest(64, 0xEE);
  EXPECT_EQ(read_palette_file(path("PIC.PL5"), dest).bytes, 48u);
  EXPECT_EQ(dest[0], 1);
  EXPECT_EQ(dest[47], 48);
  EXPECT_EQ(dest[48], 0xEE);

  write("SHORT.PL5", counting(10, 1));
  EXPECT_EQ(read_palette_file(path("SHORT.PL5"), dest).bytes, 10u);
  EXPECT_EQ(dest[9], 10);
  EXPECT_EQ(dest[10], 11);  // still from the first file
}

TEST_F(PaletteFiles, MissingFileLeavesTheBufferAlone) {
  std::vector<std::uint8_t> dest(48, 0xEE);
  EXPECT_EQ(read_palette_file(path("PIC.PL5"), dest).bytes, std::nullopt);
  fs::create_directory(path("DIR.PL5"));
  EXPECT_EQ(read_palette_file(path("DIR.PL5"), dest).bytes, std::nullopt);
  EXPECT_EQ(read_palette_file(path("nowhere/PIC.PL5"), dest).bytes, std::nullopt);
  EXPECT_TRUE(std::all_of(dest.begin(), dest.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

TEST_F(PaletteFiles, FoundWithoutRegardToCase) {
  write("pic.pl5", counting(32, 1));
  std::vector<std::uint8_t> dest(48, 0);
  EXPECT_EQ(read_palette_file(path("PIC.PL5"), dest).bytes, 32u);
  EXPECT_EQ(dest[31], 32);

  // The exact name wins over one that differs in case.
  write("Pic.Pl7", counting(32, 100));
  write("PIC.PL7", counting(20, 200));
  EXPECT_EQ(read_palette_file(path("PIC.PL7"), dest).bytes, 20u);
  EXPECT_EQ(dest[0], 200);

  // Only the same directory is searched, and only names that differ in case alone.
  fs::create_directory(path("sub"));
  write("sub/Other.PL5", counting(32, 50));
  EXPECT_EQ(read_palette_file(path("sub/pic.pl5"), dest).bytes, std::nullopt);
  EXPECT_EQ(read_palette_file(path("sub/OTHER.PL"), dest).bytes, std::nullopt);
  EXPECT_EQ(read_palette_file(path("sub/OTHER.PL5"), dest).bytes, 32u);
  EXPECT_EQ(dest[0], 50);
}

TEST_F(PaletteFiles, RgbFileKeepsBytesBeyond48) {
  write("PIC.rgb", counting(100, 100));
  const Levels colours = flat(fixed_colours(MonoMode::plain_grey));
  EXPECT_EQ(write_rgb_file(path("PIC.rgb"), fixed_colours(MonoMode::plain_grey)),
            RgbFileResult::written);
  const auto bytes = read("PIC.rgb");
  ASSERT_EQ(bytes.size(), 100u);
  EXPECT_TRUE(std::equal(colours.begin(), colours.end(), bytes.begin()));
  EXPECT_EQ(bytes[48], 148);
  EXPECT_EQ(bytes[99], 199);
}

TEST_F(PaletteFiles, NewRgbFileIsAWritableOrdinaryFile) {
  const Levels colours = flat(fixed_colours(MonoMode::off));
  EXPECT_EQ(write_rgb_file(path("NEW.rgb"), fixed_colours(MonoMode::off)), RgbFileResult::written);
  const auto bytes = read("NEW.rgb");
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_TRUE(std::equal(colours.begin(), colours.end(), bytes.begin()));
  struct stat info;
  ASSERT_EQ(::stat(path("NEW.rgb").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
  EXPECT_EQ(write_rgb_file(path("NEW.rgb"), fixed_colours(MonoMode::dithered_grey)),
            RgbFileResult::written);
}

TEST_F(PaletteFiles, RgbFileFailures) {
  // A directory cannot be opened for writing, whoever runs the test.
  fs::create_directory(path("X.rgb"));
  EXPECT_EQ(write_rgb_file(path("X.rgb"), fixed_colours(MonoMode::off)),
            RgbFileResult::open_failed);
  EXPECT_EQ(write_rgb_file(path("nowhere/X.rgb"), fixed_colours(MonoMode::off)),
            RgbFileResult::open_failed);

  ASSERT_EQ(::access("/dev/full", W_OK), 0) << "this test needs /dev/full";
  EXPECT_EQ(write_rgb_file("/dev/full", fixed_colours(MonoMode::off)), RgbFileResult::write_failed);
}

}  // namespace
}  // namespace zelv::palette

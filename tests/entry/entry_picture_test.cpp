#include "entry/entry_picture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sample_dumps.hpp"

namespace zelv::entry {
namespace {

namespace fs = std::filesystem;

class EntryRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelv_entry_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name, const samples::Bytes& bytes) const {
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  EntryPicture load(const std::string& name, std::optional<Bytes> file = std::nullopt,
                    const ViewSettings& settings = {}) {
    const std::string at = path(name);
    return load_entry({at, file, ScreenKind::none}, {*page0_, page1_}, listings_, settings);
  }
  // The exported picture's palette and rows.
  std::pair<std::vector<Rgb8>, std::vector<std::uint8_t>> exported(const EntryPicture& entry) {
    std::vector<Rgb8> palette;
    std::vector<std::uint8_t> rows;
    entry_rows(entry, {*page0_, page1_}, palette, rows);
    return {palette, rows};
  }
  fs::path dir_;
  files::Listings listings_;
  std::unique_ptr<ImageBuffer> page0_ = std::make_unique<ImageBuffer>();
  std::unique_ptr<ImageBuffer> page1_;
};

// Each file that may be page 1 is told by its first picture byte.
samples::Bytes page_marked(std::uint8_t mark) {
  samples::Bytes page = samples::second_page(samples::screen7_test_card());
  page[kBsaveHeaderSize] = mark;
  return page;
}

TEST_F(EntryRoad, PageOneIsTheExactNameFirstThenAFileOfAnotherCase) {
  struct Case {
    const char* name;
    std::vector<const char*> files;        // marked 1, 2, ... in this order
    std::vector<const char*> directories;  // under names page 1 could have
    const char* page1;                     // nullptr: no pair
    std::uint8_t mark;
  };
  const Case cases[] = {
      // The other spelling sorts first: only the preference picks the exact one.
      {"pic.sc7", {"PIC.S17", "pic.s17"}, {}, "pic.s17", 2},
      {"PIC.SC7", {"pic.s17", "PIC.S17"}, {}, "PIC.S17", 2},
      {"pic.s70", {"PIC.S71", "pic.s71"}, {}, "pic.s71", 2},
      {"pic.sc7", {"Pic.S17"}, {}, "Pic.S17", 1},
      // The exact name that is no file gives way to one that is.
      {"pic.sc7", {"PIC.S17"}, {"pic.s17"}, "PIC.S17", 1},
      {"pic.sc7", {"pic.s71"}, {}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" beside ") + c.files.front());
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    listings_ = files::Listings();
    write(c.name, samples::screen7_test_card());
    std::uint8_t mark = 0;
    for (const char* file : c.files) write(file, page_marked(++mark));
    for (const char* directory : c.directories) fs::create_directory(path(directory));
    const EntryPicture entry = load(c.name);
    ASSERT_TRUE(entry.picture);
    if (c.page1 == nullptr) {
      EXPECT_EQ(entry.page1.status, Page1Status::none);
      continue;
    }
    ASSERT_TRUE(entry.paired());
    EXPECT_EQ(entry.page1.path, path(c.page1));
    EXPECT_EQ((*page1_)[kBsaveHeaderSize], c.mark);
  }
}

TEST_F(EntryRoad, PageOneThatIsNoPageOrCannotBeReadIsSaidAndLeftOut) {
  write("PIC.SC7", samples::screen7_test_card());
  write("PIC.S17", samples::bad_header());
  const EntryPicture not_a_page = load("PIC.SC7");
  EXPECT_EQ(not_a_page.page1.status, Page1Status::not_a_page);
  EXPECT_EQ(not_a_page.page1.path, path("PIC.S17"));
  EXPECT_TRUE(not_a_page.picture);
  fs::remove(path("PIC.S17"));
  fs::create_symlink("nowhere", path("PIC.S17"));
  listings_ = files::Listings();
  const EntryPicture unread = load("PIC.SC7");
  EXPECT_EQ(unread.page1.status, Page1Status::read_failed);
  EXPECT_EQ(unread.page1.path, path("PIC.S17"));
}

// The file in hand (a GdkPixbuf stream, a fuzzer's input) takes the same road as the file read:
// its palette file and page 1 beside its name, the same colours and pages.
TEST_F(EntryRoad, AFileInHandIsShownAsTheFileRead) {
  const samples::Bytes bars = samples::screen5_colour_bars();
  write("BARS.SC5", bars);
  write("BARS.PL5", samples::screen5_bars_palette_file());
  write("CARD.SC7", samples::screen7_test_card());
  write("CARD.S17", page_marked(7));
  for (const char* name : {"BARS.SC5", "CARD.SC7"}) {
    SCOPED_TRACE(name);
    const EntryPicture read = load(name);
    const ImageBuffer page0 = *page0_;
    std::ifstream in(path(name), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const EntryPicture held = load(name, Bytes(bytes));
    EXPECT_EQ(held.load.bytes, read.load.bytes);
    EXPECT_EQ(*page0_, page0);
    EXPECT_EQ(held.colours.msx, read.colours.msx);
    EXPECT_EQ(held.colours.display, read.colours.display);
    EXPECT_EQ(held.page1.status, read.page1.status);
  }
  const samples::Bytes own = samples::screen5_bars_palette_file();
  EXPECT_EQ(load("BARS.SC5", Bytes(bars)).colours.msx,
            palette::table_colours(palette::PaletteTable(own.data(), 32), own.size()));
  EXPECT_TRUE(load("CARD.SC7", Bytes(bars)).paired());
}

// SCREEN 2 (and 3) without a valid table of their own take the MSX1's colours when asked; a table
// the dump holds wins under either, and the other kinds are not touched.
TEST_F(EntryRoad, Msx1ColoursForTheMsx1KindsWithoutATable) {
  samples::Bytes vram(0x4000);
  const samples::Bytes bare = samples::bsave(vram);
  const std::uint8_t levels[16][3] = {{0, 0, 0}, {0, 0, 0}, {7, 0, 0}};
  const samples::Bytes table = samples::palette_table(levels);
  std::copy(table.begin(), table.end(), vram.begin() + 0x1B80);
  write("BARE.SC2", bare);
  write("OWN.SC2", samples::bsave(vram));
  write("BARS.SC5", samples::screen5_colour_bars());
  ViewSettings msx1;
  msx1.msx1_palette = Msx1Palette::msx1;

  const EntryPicture tms = load("BARE.SC2", std::nullopt, msx1);
  const auto [palette, rows] = exported(tms);
  ASSERT_EQ(palette.size(), 16u);
  EXPECT_EQ(palette[0], (Rgb8{0, 0, 0}));
  EXPECT_EQ(palette[2], (Rgb8{62, 184, 73}));
  EXPECT_EQ(palette[15], (Rgb8{255, 255, 255}));
  EXPECT_EQ(tms.colours.display[2], (screen::Rgb4{4, 11, 4}));  // 62, 184, 73 / 17, rounded
  EXPECT_EQ(tms.colours.display[9], (screen::Rgb4{15, 8, 7}));  // 255, 137, 125

  EXPECT_EQ(exported(load("BARE.SC2")).first[2], (Rgb8{36, 219, 36}));  // power-on 1, 6, 1
  EXPECT_EQ(exported(load("OWN.SC2", std::nullopt, msx1)).first[2], (Rgb8{255, 0, 0}));
  write("BARE.SC3", bare);
  write("BARE.SC4", bare);
  EXPECT_EQ(load("BARE.SC3", std::nullopt, msx1).colours.chip, palette::msx1_colours());
  EXPECT_EQ(load("BARE.SC4", std::nullopt, msx1).colours.chip, palette::msx1_colours());
  EXPECT_FALSE(load("BARE.SC3").colours.chip);
  const EntryPicture bars = load("BARS.SC5", std::nullopt, msx1);
  EXPECT_FALSE(bars.colours.chip);
  EXPECT_EQ(bars.colours.msx, load("BARS.SC5").colours.msx);
}

// A SCREEN 5 dump of the whole video memory: one 16x16 sprite at 20, 10 in colour 6.
samples::Bytes screen5_with_a_sprite(unsigned end) {
  samples::Bytes vram(0x8000);
  vram[0x7600] = 9;
  vram[0x7601] = 20;
  vram[0x7604] = 216;
  vram[0x7400] = 6;
  vram[0x7800] = 0x80;
  vram.resize(end + 1);
  return samples::bsave(vram, end);
}

TEST_F(EntryRoad, SpritesWhenAskedAndTheDumpHoldsTheirTables) {
  write("WHOLE.SC5", screen5_with_a_sprite(0x7FFF));
  write("CUT.SC5", screen5_with_a_sprite(0x69FF));
  const samples::Bytes tiles(0x4000);
  write("TILES.SC2", samples::bsave(tiles));
  write("TILES.SC4", samples::bsave(tiles));
  ViewSettings sprites;
  sprites.sprites = SpriteSize::size16;

  const auto plain = exported(load("WHOLE.SC5")).second;
  auto drawn = exported(load("WHOLE.SC5", std::nullopt, sprites)).second;
  EXPECT_EQ(drawn[10 * 128 + 10], 0x60);  // x 20: the high half of byte 10
  drawn[10 * 128 + 10] = plain[10 * 128 + 10];
  EXPECT_EQ(drawn, plain);
  EXPECT_EQ(load("CUT.SC5", std::nullopt, sprites).sprites.mode, SpriteMode::none);
  EXPECT_EQ(load("WHOLE.SC5").sprites.mode, SpriteMode::none);

  // SCREEN 12's picture takes no palette; its sprites take the table the dump holds at 0xFA80.
  samples::Bytes wheel(0xFAA0);
  wheel[0xFA00] = 9;
  wheel[0xFA01] = 20;
  wheel[0xFA04] = 216;
  wheel[0xF800] = 3;
  wheel[0xF000] = 0x80;
  wheel[0xFA86] = 0x70;  // entry 3: red 7
  wheel[0xFA87] = 0x02;  // green 2
  write("WHEEL.S12", samples::bsave(wheel));
  const auto yjk = exported(load("WHEEL.S12", std::nullopt, sprites)).second;
  const std::size_t at = 10 * 256 * 3 + 20 * 3;
  EXPECT_EQ((std::vector<std::uint8_t>(yjk.begin() + at, yjk.begin() + at + 3)),
            (std::vector<std::uint8_t>{255, 73, 0}));

  const EntryPicture two = load("TILES.SC2", std::nullopt, sprites);
  EXPECT_EQ(two.sprites.mode, SpriteMode::one);
  EXPECT_EQ(two.sprites.attributes, 0x1B00u);
  const EntryPicture four = load("TILES.SC4", std::nullopt, sprites);
  EXPECT_EQ(four.sprites.mode, SpriteMode::two);
  EXPECT_EQ(four.sprites.attributes, 0x1E00u);
}

}  // namespace
}  // namespace zelv::entry

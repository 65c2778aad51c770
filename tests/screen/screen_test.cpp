#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "screen/composite.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/encoding.hpp"
#include "screen/font.hpp"
#include "screen/text_screen.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"
#include "support/scripted_front_end.hpp"

namespace zelv::screen {
namespace {

class DisplayTest : public ::testing::Test {
 protected:
  testing::ScriptedFrontEnd keys_;
  Display display_{keys_};
  std::uint8_t at(int x, int y) const { return display_.screen().pixels[y * kScreenWidth + x]; }
};

TEST_F(DisplayTest, ModeSetClearsAndGivesThePc98Colours) {
  display_.set_color(5);
  display_.plot_pixel(3, 3);
  display_.screen().text.put(U'A');
  display_.set_display_mode(85);
  EXPECT_EQ(at(3, 3), 0);
  EXPECT_EQ(display_.screen().text.cell(0, 0).part, TextScreen::CellPart::blank);
  EXPECT_EQ(display_.screen().palette[0], (Rgb4{0, 0, 0}));
  EXPECT_EQ(display_.screen().palette[2], (Rgb4{7, 0, 0}));
  EXPECT_EQ(display_.screen().palette[15], (Rgb4{15, 15, 15}));
}

// The plane is cleared only when something wrote to it since: each way of writing must count.
TEST_F(DisplayTest, EveryWayOfDrawingIsClearedByTheNextModeOrClear) {
  const std::function<void(Display&)> draws[] = {
      [](Display& d) { d.plot_pixel(320, 200); },
      [](Display& d) { d.fill_rect(3, 320, 200, 320, 200); },
      [](Display& d) { d.row(200)[320] = 9; },
      [](Display& d) { d.screen().pixels[200 * kScreenWidth + 320] = 9; },
      [](Display& d) { d.screen().pixels.data()[200 * kScreenWidth + 320] = 9; },
      [](Display& d) { std::fill_n(d.screen().pixels.begin() + 200 * kScreenWidth + 320, 1, 9); },
      [](Display& d) { d.screen().pixels.fill(9); },
  };
  for (bool by_mode : {false, true}) {
    for (std::size_t i = 0; i < std::size(draws); ++i) {
      display_.set_color(9);
      draws[i](display_);
      ASSERT_EQ(at(320, 200), 9) << i;
      if (by_mode) {
        display_.set_display_mode(0);
      } else {
        display_.clear_screen(0);
      }
      EXPECT_EQ(at(320, 200), 0) << "way " << i << (by_mode ? ", mode" : ", clear");
      EXPECT_FALSE(display_.screen().pixels.written()) << i;
    }
  }
}

TEST(PixelPlaneTest, CopiesAreEqualAndIndependent) {
  PixelPlane drawn;
  drawn[5] = 3;
  const PixelPlane copy = drawn;
  PixelPlane assigned;
  assigned.fill(7);
  assigned = copy;
  EXPECT_TRUE(copy == drawn);
  EXPECT_TRUE(assigned == drawn);
  drawn.clear();
  EXPECT_EQ(drawn[5], 0);
  EXPECT_EQ(copy[5], 3);
  assigned = PixelPlane();  // an unwritten plane copies as zeros
  EXPECT_EQ(assigned[5], 0);
  EXPECT_TRUE(assigned == drawn);
}

TEST_F(DisplayTest, FillRectIncludesBothCornersAndClips) {
  display_.set_color(0x13);  // only the low 4 bits count
  display_.fill_rect(3, 638, 398, 641, 423);
  EXPECT_EQ(at(638, 398), 3);
  EXPECT_EQ(at(639, 399), 3);
  EXPECT_EQ(at(637, 398), 0);
  display_.set_color(7);
  display_.fill_rect(3, -5, -5, 0, 0);
  EXPECT_EQ(at(0, 0), 7);
  EXPECT_EQ(at(1, 0), 0);
  display_.fill_rect(3, 700, 10, 800, 20);  // wholly outside: nothing
  display_.plot_pixel(640, 0);
  display_.plot_pixel(-1, 5);
  display_.plot_pixel(0, 400);
  EXPECT_EQ(at(639, 0), 0);
}

TEST_F(DisplayTest, PaletteEntryTakesTheLowFourBitsOfEachByte) {
  display_.set_palette_entry(0x12, 0x00F31A2Bu);
  EXPECT_EQ(display_.screen().palette[2], (Rgb4{0xB, 0xA, 0x3}));
}

TEST_F(DisplayTest, KeysComeOnePerCall) {
  testing::ScriptedFrontEnd keys({{1, 'a'}, {1, 'b'}});
  Display display(keys);
  EXPECT_EQ(display.key_waiting(), 1);
  EXPECT_EQ(display.read_key(), 'a');
  EXPECT_EQ(display.read_key(), 'b');
  EXPECT_EQ(display.key_waiting(), 0);
  EXPECT_EQ(display.read_key(), -1);  // the script has ended
}

TEST(TextScreenTest, LinesWrapAndScrollAtRow25) {
  TextScreen text;
  text.write(std::string(85, 'x'), false);
  EXPECT_EQ(text.cursor_row(), 1);
  EXPECT_EQ(text.cursor_column(), 5);
  for (int i = 0; i < 30; ++i) text.write("line\n", false);
  EXPECT_EQ(text.cursor_row(), 24);
  EXPECT_EQ(text.cell(0, 23).code, U'l');
  EXPECT_TRUE(text.row_blank(24));
}

TEST(TextScreenTest, FullWidthTakesTwoCellsAndDoesNotSplit) {
  TextScreen text;
  text.write("A\xE3\x82\xA2\a\n", false);  // "A", katakana A, the bell
  EXPECT_EQ(text.cell(0, 0).part, TextScreen::CellPart::single);
  EXPECT_EQ(text.cell(1, 0).part, TextScreen::CellPart::lead);
  EXPECT_EQ(text.cell(2, 0).part, TextScreen::CellPart::trail);
  EXPECT_EQ(text.cell(3, 0).part, TextScreen::CellPart::blank);
  text.write(std::string(79, '-') + "\xE3\x82\xA2", false);
  EXPECT_EQ(text.cell(78, 1).part, TextScreen::CellPart::single);
  EXPECT_EQ(text.cell(79, 1).part, TextScreen::CellPart::blank);
  EXPECT_EQ(text.cell(0, 2).part, TextScreen::CellPart::lead);
}

TEST(TextScreenTest, WidthFollowsTheDoubleByteCharacters) {
  EXPECT_EQ(cell_width(U'A'), 1);
  EXPECT_EQ(cell_width(U'\uFF71'), 1);  // half-width katakana
  EXPECT_EQ(cell_width(U'\u03B1'), 2);  // Greek is double-byte in JIS
  EXPECT_EQ(cell_width(U'\u2500'), 2);  // box drawing
  EXPECT_EQ(cell_width(U'\u3000'), 2);
  EXPECT_EQ(cell_width(U'\u00E9'), 1);  // not in JIS: as wide as its glyph
}

TEST(TextScreenTest, BytesThatDoNotDecodeTakeOneCellEach) {
  TextScreen text;
  text.write(
      "a\xFF\xFE"
      "b",
      false);
  EXPECT_EQ(text.cell(1, 0).code, kUndecodable);
  EXPECT_EQ(text.cell(2, 0).code, kUndecodable);
  EXPECT_EQ(text.cell(3, 0).code, U'b');
  // A Shift-JIS name on a UTF-8 system still shows its characters.
  text.clear();
  text.write("\x83\x41.SC5", false);
  EXPECT_EQ(text.cell(0, 0).code, U'\u30A2');
  EXPECT_EQ(text.cell(2, 0).code, U'.');
  text.clear();
  text.write("\x83\x41\x81\x40", true);
  EXPECT_EQ(text.cell(2, 0).code, U'\u3000');
}

TEST(EncodingTest, OwnTextsInShiftJis) {
  EXPECT_EQ(utf8_to_shift_jis("\u3000\u30A2Ｘ"), "\x81\x40\x83\x41\x82\x77");
  EXPECT_EQ(utf8_to_shift_jis("ZELV Error : "), "ZELV Error : ");
}

TEST(FontTest, InstalledUnifontGivesHalfAndFullWidthGlyphs) {
  auto font = Font::open_installed();
  ASSERT_NE(font, nullptr) << "GNU Unifont (package unifont) is not installed";
  const Glyph* a = font->glyph(U'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 8);
  // 0041:0000000018242442427E424242420000
  EXPECT_EQ(a->rows[4], 0x1800);
  EXPECT_EQ(a->rows[9], 0x7E00);
  const Glyph* ka = font->glyph(U'\u30A2');
  ASSERT_NE(ka, nullptr);
  EXPECT_EQ(ka->width, 16);
  EXPECT_EQ(ka->rows[3], 0x1FFC);  // 30A2:000000000000 1FFC ...
  EXPECT_EQ(font->glyph(U'\U0010FFFD'), nullptr);
}

TEST(CompositeTest, GlyphPixelsBecomeTheTextIndexOverTheGraphics) {
  auto font = Font::open_installed();
  ASSERT_NE(font, nullptr);
  ScreenModel screen;
  screen.pixels.fill(3);
  screen.text.write("A\xCE\xB1", false);  // "A", then Greek alpha in two cells
  std::vector<std::uint8_t> out(kPixelCount);
  compose_screen(screen, font.get(), std::span<std::uint8_t, kPixelCount>(out.data(), kPixelCount));
  EXPECT_EQ(out[4 * 640 + 3], kTextIndex);
  EXPECT_EQ(out[4 * 640 + 0], 3);
  // Alpha's 8-pixel glyph is centred in its 16-pixel cell: nothing in the outer 4 columns.
  const Glyph* alpha = font->glyph(U'\u03B1');
  ASSERT_NE(alpha, nullptr);
  ASSERT_EQ(alpha->width, 8);
  int inner = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 8; x < 24; ++x) {
      const bool set = out[y * 640 + x] == kTextIndex;
      if (x < 12 || x >= 20) {
        EXPECT_FALSE(set) << x << "," << y;
      }
      inner += set;
    }
  }
  EXPECT_GT(inner, 5);
  EXPECT_EQ(out[200 * 640 + 200], 3);
  compose_screen(screen, nullptr, std::span<std::uint8_t, kPixelCount>(out.data(), kPixelCount));
  EXPECT_EQ(out[4 * 640 + 3], 3);  // no font: the text layer shows nothing
}

}  // namespace
}  // namespace zelv::screen

namespace zelv::screen {
namespace {

// A name with escape sequences in it: on a terminal they are shown, not obeyed; to a pipe they
// stay as they are; the text screen always gets the name's own characters.
TEST(ConsoleTest, NamesOnATerminalShowTheirControlsEscaped) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::FILE* terminal = std::fopen(ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::FILE* piped = fdopen(pipe_fds[1], "w");
  const std::string name = "X\x1b]2;T\a\x1b[2J\xc2\x9b.SC8";

  TextScreen text;
  Console console(&text, false, terminal, piped);
  console.out_name_line(name);
  console.err_with_name("%s:!\n", name);
  console.flush();
  std::fclose(terminal);
  std::fclose(piped);

  char shown[256] = {};
  const ssize_t got = read(master, shown, sizeof shown - 1);
  ASSERT_GT(got, 0);
  // The terminal turns "\n" into "\r\n" on its way out.
  EXPECT_EQ(std::string(shown, static_cast<std::size_t>(got)),
            "X\\033]2;T\\007\\033[2J\\302\\233.SC8\r\n");
  char raw[256] = {};
  const ssize_t piped_bytes = read(pipe_fds[0], raw, sizeof raw - 1);
  EXPECT_EQ(std::string(raw, static_cast<std::size_t>(piped_bytes)), name + ":!\n");
  EXPECT_EQ(text.cell(0, 0).code, U'X');
  EXPECT_EQ(text.cell(1, 0).code, U']');  // the ESC itself shows nothing
  close(pipe_fds[0]);
  close(master);
}

// Characters that turn the text around or hide in it: a name holding one reads as another.
TEST(ConsoleTest, NamesCannotDisguiseThemselvesOnATerminal) {
  struct Case {
    std::string name;
    std::string shown;
  };
  for (const Case& c : {
           Case{"A\u202Egpj.SC5", "A\\342\\200\\256gpj.SC5"},  // right-to-left override
           Case{"\u202A\u202B\u202C\u202D",
                "\\342\\200\\252\\342\\200\\253\\342\\200\\254\\342\\200\\255"},
           Case{"\u2066\u2067\u2068\u2069",
                "\\342\\201\\246\\342\\201\\247\\342\\201\\250\\342\\201\\251"},
           Case{"\u200E\u200F\u061C", "\\342\\200\\216\\342\\200\\217\\330\\234"},
           Case{"A\u200BB\u200C\u200D", "A\\342\\200\\213B\\342\\200\\214\\342\\200\\215"},
           Case{"\u2060\uFEFF.SC5", "\\342\\201\\240\\357\\273\\277.SC5"},
           // Their neighbours are text.
           Case{"\u2010\u2011\u2070\u061B\uFEFE", "\u2010\u2011\u2070\u061B\uFEFE"},
       }) {
    EXPECT_EQ(escape_controls(c.name, true), c.shown) << c.name;
  }
  // Shift-JIS holds none of them: its bytes are left as they are.
  EXPECT_EQ(escape_controls("\u202E", false), "\u202E");
}

TEST(ConsoleTest, EscapingLeavesShiftJisAndUtf8TextAlone) {
  EXPECT_EQ(escape_controls("\x83\x5c\x83\x74\x83\x67.SC5", false), "\x83\x5c\x83\x74\x83\x67.SC5");
  EXPECT_EQ(escape_controls("\xc2\x9b", false), "\xc2\x9b");
  EXPECT_EQ(escape_controls("ソフト\x7f", true), "ソフト\\177");
}

}  // namespace
}  // namespace zelv::screen

// The terminal front end, tested as a person sees it: the real binary in tmux and in a pseudo
// terminal, its pictures compared with the snapshots of the same screens.
#include "hosts/terminal/terminal.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/terminal_picture.hpp"
#include "hosts/terminal/terminal_query.hpp"
#include "hosts/terminal_choice.hpp"
#include "sample_dumps.hpp"
#include "screen/break_request.hpp"
#include "support/picture_decoders.hpp"
#include "support/pty_streams.hpp"
#include "support/run_binary.hpp"
#include "support/terminal_capture.hpp"
#include "support/tmux_session.hpp"

namespace zelv::hosts {
namespace {

using namespace zelv::screen;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Cell;
using testing::Colour;
using testing::decode_kitty;
using testing::decode_sixel;
using testing::describe;
using testing::Image;
using testing::near;
using testing::parse_capture;
using testing::Pen;
using testing::shown;
using testing::Snapshot;
using testing::split_lines;
using testing::Tmux;
using testing::xterm_colour;

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The samples in a fresh directory, as a user would have them; removed when done.
struct SampleDir {
  explicit SampleDir(const std::string& name) : path(testing::fresh_dir("terminal-" + name)) {
    for (auto* list : {samples::all_samples, samples::fixture_samples}) {
      for (const auto& sample : list()) testing::write_file(path / sample.name, sample.bytes);
    }
    fs::create_directories(path / "shots");
  }
  ~SampleDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  SampleDir(const SampleDir&) = delete;
  SampleDir& operator=(const SampleDir&) = delete;
  fs::path path;
};

// Below the path line and a message line of the text screen (16 pixels a row).
constexpr double kBelowText = 40;

// ---------------------------------------------------------------- picture size

struct LayoutCase {
  const char* what;
  TerminalSize size;
  PictureForm form;
  int text_lines;
  PictureLayout want;
};

TEST(TerminalLayout, BoundedPicturesThatLeaveTheTextAndThePrompt) {
  const LayoutCase cases[] = {
      // No pixel size known: 8x16 cells; 100 of them are 800x500 pixels, 31.25 rows -> 32.
      // Symbols fill whole rows: 31.25 of them are 31, the screen 496 pixels high.
      {"unknown cell size",
       {100, 40, 0, 0},
       PictureForm::symbols_truecolor,
       1,
       {100, 31, 8, 16, 800, 496, {}}},
      // tmux's 16x32 cells: 1600x1000 pixels, 31 rows of 32.
      {"tmux cells",
       {100, 40, 1600, 1280},
       PictureForm::symbols_256,
       1,
       {100, 31, 16, 32, 1600, 992, {}}},
      {"symbols capped",
       {1000, 1000, 0, 0},
       PictureForm::symbols_truecolor,
       1,
       {200, 63, 8, 16, 1600, 1008, {}}},
      // 80x24: the full width needs 25 rows; 71 columns (355 pixels, 22 rows) leave the path
      // and the prompt.
      {"height bound", {80, 24, 0, 0}, PictureForm::symbols_16, 1, {71, 22, 8, 16, 568, 352, {}}},
      {"one cell", {1, 1, 0, 0}, PictureForm::symbols_16, 1, {1, 1, 8, 16, 8, 16, {}}},
      // 320 pixels across: half the screen, 12.5 rows of 16 -> 13.
      {"kitty halved",
       {40, 20, 320, 320},
       PictureForm::kitty,
       1,
       {40, 13, 8, 16, 320, 200, {1, 2}}},
      {"iterm halved",
       {40, 20, 320, 320},
       PictureForm::iterm,
       1,
       {40, 13, 8, 16, 320, 200, {1, 2}}},
      // 13 rows of 16 are 208 pixels, cut to 204 for sixel: still holds the 200.
      {"sixel", {40, 20, 320, 320}, PictureForm::sixel, 1, {40, 13, 8, 16, 320, 200, {1, 2}}},
      // 5 rows of 16 are 80 pixels, cut to 78 for sixel: one row more.
      {"sixel cut", {16, 24, 128, 384}, PictureForm::sixel, 1, {16, 6, 8, 16, 128, 80, {1, 5}}},
      {"no cut", {16, 24, 128, 384}, PictureForm::kitty, 1, {16, 5, 8, 16, 128, 80, {1, 5}}},
      // 9x18 cells: a quarter of the screen, 160x100, pixel for pixel in 17.8 columns and 5.6
      // rows: the cells it covers.
      {"kitty in part cells",
       {20, 12, 180, 216},
       PictureForm::kitty,
       1,
       {18, 6, 9, 18, 160, 100, {1, 4}}},
      // 11x9 cells, two rows free: 29x18 in 2.6 columns and 2 rows.
      {"kitty small cells", {5, 4, 55, 36}, PictureForm::kitty, 1, {3, 2, 11, 9, 29, 18, {1, 22}}},
      // 2000x1200 pixels less three rows: three times is 1200 high, twice fits.
      {"twice", {200, 60, 2000, 1200}, PictureForm::kitty, 2, {128, 40, 10, 20, 1280, 800, {2, 1}}},
      {"at most four times",
       {1000, 1000, 10000, 20000},
       PictureForm::sixel,
       1,
       {256, 81, 10, 20, 2560, 1600, {4, 1}}},
      {"at most twice unreported",
       {1000, 1000, 0, 0},
       PictureForm::kitty,
       1,
       {160, 50, 8, 16, 1280, 800, {2, 1}}},
      // 30 rows of 16: the whole screen's 25 rows fit beside three lines and the prompt, not
      // beside five.
      {"three text lines",
       {80, 30, 640, 480},
       PictureForm::kitty,
       3,
       {80, 25, 8, 16, 640, 400, {}}},
      {"five text lines",
       {80, 30, 640, 480},
       PictureForm::kitty,
       5,
       {40, 13, 8, 16, 320, 200, {1, 2}}},
      {"a pixel", {1, 1, 0, 0}, PictureForm::kitty, 1, {1, 1, 8, 16, 8, 5, {1, 72}}},
      {"sixel of one cell", {1, 1, 0, 0}, PictureForm::sixel, 1, {1, 1, 8, 16, 8, 5, {1, 72}}},
  };
  for (const auto& c : cases) {
    const PictureLayout got = picture_layout(c.size, c.form, c.text_lines);
    EXPECT_EQ(got, c.want) << c.what << ": got " << got.columns << "x" << got.rows << " cells of "
                           << got.cell_width << "x" << got.cell_height << ", picture "
                           << got.picture_width << "x" << got.picture_height << " at "
                           << got.scale.times << "/" << got.scale.divided_by;
  }
}

// ---------------------------------------------------------------- detection

TEST(TerminalForm, TheEnvironmentTheChoiceAndTheTerminalsAnswer) {
  // A red screen; each form must really print it (a form the terminal type lacks prints none).
  ScreenModel red;
  red.palette[0] = {15, 0, 0};
  const std::string kitty = "\x1b_Ga=T,f=100", iterm = "\x1b]1337;File=inline=1", sixel = "\x1bP",
                    direct = "2;255;0;0m", cube = "5;196m", standard = "101m", nothing;
  const TerminalAnswer kitty_and_sixel{true, true, true, {}}, sixel_only{true, false, true, {}},
      plain{true, false, false, {}};
  struct Case {
    std::vector<std::string> env;
    TerminalChoice choice;
    std::optional<TerminalAnswer> answer;  // nullopt: cannot ask
    PictureForm want;
    const std::string& printed;
  } cases[] = {
      {{"TERM=xterm-kitty"}, TerminalChoice::automatic, plain, PictureForm::kitty, kitty},
      {{"TERM=xterm-256color", "KITTY_WINDOW_ID=1"},
       TerminalChoice::automatic,
       plain,
       PictureForm::kitty,
       kitty},
      // Inside tmux the outer terminal's variables say nothing.
      {{"TERM=tmux-256color", "KITTY_WINDOW_ID=1"},
       TerminalChoice::automatic,
       plain,
       PictureForm::symbols_256,
       cube},
      {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"},
       TerminalChoice::automatic,
       plain,
       PictureForm::iterm,
       iterm},
      {{"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"},
       TerminalChoice::automatic,
       plain,
       PictureForm::iterm,
       iterm},
      {{"TERM=xterm-256color", "LC_TERMINAL=iTerm2"},
       TerminalChoice::automatic,
       plain,
       PictureForm::iterm,
       iterm},
      {{"TERM=mintty"}, TerminalChoice::automatic, plain, PictureForm::iterm, iterm},
      // Chafa's guess stands where the terminal cannot be asked or does not answer...
      {{"TERM=foot"}, TerminalChoice::automatic, std::nullopt, PictureForm::sixel, sixel},
      {{"TERM=mlterm"}, TerminalChoice::automatic, TerminalAnswer{}, PictureForm::sixel, sixel},
      // ...and the answer overrules it.
      {{"TERM=foot"}, TerminalChoice::automatic, plain, PictureForm::symbols_256, cube},
      {{"TERM=xterm-256color"},
       TerminalChoice::automatic,
       kitty_and_sixel,
       PictureForm::kitty,
       kitty},
      {{"TERM=xterm-256color"}, TerminalChoice::automatic, sixel_only, PictureForm::sixel, sixel},
      {{"TERM=xterm-256color"},
       TerminalChoice::automatic,
       plain,
       PictureForm::symbols_truecolor,
       direct},
      {{"TERM=tmux-256color"},
       TerminalChoice::automatic,
       std::nullopt,
       PictureForm::symbols_256,
       cube},
      {{"TERM=tmux-256color", "COLORTERM=truecolor"},
       TerminalChoice::automatic,
       plain,
       PictureForm::symbols_truecolor,
       direct},
      {{"TERM=screen"}, TerminalChoice::automatic, plain, PictureForm::symbols_256, cube},
      {{"TERM=screen-256color", "COLORTERM=truecolor"},
       TerminalChoice::automatic,
       plain,
       PictureForm::symbols_truecolor,
       direct},
      {{"TERM=tmux-256color", "COLORTERM=24bit"},
       TerminalChoice::automatic,
       plain,
       PictureForm::symbols_truecolor,
       direct},
      {{"TERM=linux"},
       TerminalChoice::automatic,
       kitty_and_sixel,
       PictureForm::symbols_16,
       standard},
      // Terminals that cannot draw get the text alone.
      {{"TERM=dumb"}, TerminalChoice::automatic, kitty_and_sixel, PictureForm::none, nothing},
      {{"LANG=C"}, TerminalChoice::automatic, kitty_and_sixel, PictureForm::none, nothing},
      {{"TERM=vt100"}, TerminalChoice::automatic, kitty_and_sixel, PictureForm::none, nothing},
      // What the user chose, whatever the terminal says.
      {{"TERM=foot"}, TerminalChoice::kitty, plain, PictureForm::kitty, kitty},
      {{"TERM=xterm-kitty"}, TerminalChoice::sixel, plain, PictureForm::sixel, sixel},
      {{"TERM=xterm-kitty"}, TerminalChoice::iterm, plain, PictureForm::iterm, iterm},
      {{"TERM=xterm-kitty"},
       TerminalChoice::symbols,
       kitty_and_sixel,
       PictureForm::symbols_truecolor,
       direct},
      {{"TERM=linux"}, TerminalChoice::symbols, plain, PictureForm::symbols_16, standard},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.env.back() + " " + std::to_string(static_cast<int>(c.choice)));
    std::vector<char*> envp;
    for (auto& e : c.env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int asked = 0;
    TerminalPicture picture(envp.data(), c.choice, [&] {
      ++asked;
      return c.answer;
    });
    EXPECT_EQ(picture.form(), c.want) << picture_form_name(picture.form());
    EXPECT_LE(asked, 1);
    const std::string bytes = picture.render(red, picture_layout({4, 4, 32, 64}, picture.form()));
    if (c.printed.empty()) {
      EXPECT_EQ(bytes, "");
    } else {
      EXPECT_NE(bytes.find(c.printed), std::string::npos) << bytes;
    }
  }
}

TEST(TerminalForm, AnswersAreReadToTheirEndAndTakenOutOfTheKeys) {
  struct Case {
    const char* bytes;
    TerminalAnswer want;
    const char* keys;  // what is left for the key stream
    bool held;         // the end of an answer is still awaited
  } cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", {true, true, true, {}}, "", false},
      {"\x1b[?62;22;4c", {true, false, true, {}}, "", false},
      {"\x1b[?64;1;2;6;9;15;22c", {true, false, false, {}}, "", false},
      {"\x1b[?1;2c", {true, false, false, {}}, "", false},
      {"\x1b[?14c", {true, false, false, {}}, "", false},
      {"\x1b[?62;42c", {true, false, false, {}}, "", false},  // 42 is no 4
      {"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62c", {true, false, false, {}}, "", false},
      {"\x1b_Gi=31;OK\x1b\\", {false, true, false, {}}, "", false},
      {"\x1b[?62;4", {false, false, false, {}}, "", true},
      // The largest sixel image, as xterm says it; a failed or other item says nothing.
      {"\x1b[?2;0;1000;1000S\x1b[?62;4c", {true, false, true, {1000, 1000}}, "", false},
      {"\x1b[?2;3;0S\x1b[?62;4c", {true, false, true, {}}, "", false},
      {"\x1b[?1;0;1024S\x1b[?2;0;0;480S\x1b[?62c", {true, false, false, {}}, "", false},
      {"\x1b[?2;0;800;48", {false, false, false, {}}, "", true},
      {"garbage c\x1b[c\x1b[?x4c", {false, false, false, {}}, "garbage c\x1b[c\x1b[?x4c", false},
      // Keys typed around the answer stay keys, in their order; arrows are keys.
      {"ab\x1b[?62;4cd", {true, false, true, {}}, "abd", false},
      {"\x1b[A\x1b\x1b[?1;2cx", {true, false, false, {}}, "\x1b[A\x1bx", false},
      {"q\x1b", {}, "q", true},
      {"", {}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(parse_terminal_answer(c.bytes), c.want);
    // Byte by byte, as a slow link delivers them, the same comes out.
    AnswerReader reader;
    for (const char* b = c.bytes; *b; ++b) reader.take(*b);
    EXPECT_EQ(reader.answer(), c.want);
    EXPECT_EQ(reader.patience_ms() > 0, c.held);
    std::string keys = reader.take_keys();
    reader.give_up();
    if (!c.held) {
      EXPECT_EQ(reader.take_keys(), "");
    }
    EXPECT_EQ(keys, c.keys);
  }
  // A graphics answer that never ends is held no longer than an answer may be: what it held is
  // keys again at once, not when input pauses.
  const std::string endless = "\x1b_G" + std::string(4997, 'k');
  AnswerReader held;
  held.take(endless);
  EXPECT_EQ(held.patience_ms(), 0);
  EXPECT_EQ(held.take_keys(), endless);
  // A lone escape is given back as the key it was once nothing follows it.
  AnswerReader reader;
  reader.take("\x1b");
  EXPECT_EQ(reader.take_keys(), "");
  reader.give_up();
  EXPECT_EQ(reader.take_keys(), "\x1b");
  EXPECT_EQ(parse_terminal_choice("kitty"), TerminalChoice::kitty);
  EXPECT_EQ(parse_terminal_choice("auto"), TerminalChoice::automatic);
  EXPECT_EQ(parse_terminal_choice("symbols"), TerminalChoice::symbols);
  EXPECT_EQ(parse_terminal_choice("Kitty"), std::nullopt);
  EXPECT_EQ(parse_terminal_choice(""), std::nullopt);
}

// ---------------------------------------------------------------- a hand-made screen

// 16 bars of 40 pixels in 16 colours, with a diagonal across them in colour 15.
ScreenModel bars_screen() {
  ScreenModel screen;
  for (int i = 0; i < 16; ++i)
    screen.palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(15 - i),
                         static_cast<std::uint8_t>((i * 7) & 15)};
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      screen.pixels[std::size_t(y) * kScreenWidth + x] =
          static_cast<std::uint8_t>(std::abs(x - y * 8 / 5) < 6 ? 15 : x / 40);
  return screen;
}

std::string render_for(const char* term, const PictureLayout& layout, const ScreenModel& screen) {
  std::string entry = std::string("TERM=") + term;
  char* envp[] = {entry.data(), nullptr};
  return TerminalPicture(envp).render(screen, layout);
}

TEST(TerminalPicture, KittyItermAndSixelBytesOfAHandMadeScreen) {
  const ScreenModel screen = bars_screen();
  // Our own encoders: a change of the PNG or the sixels shows here.
  struct Case {
    const char* term;
    PictureLayout layout;
    std::uint64_t checksum;
  } cases[] = {
      {"xterm-kitty", {16, 5, 8, 16, 128, 80, {1, 5}}, 0xa929d1225ca64f01},
      {"mintty", {16, 5, 8, 16, 128, 80, {1, 5}}, 0x020ed3af3ac27563},
      {"foot", {16, 6, 8, 16, 128, 80, {1, 5}}, 0x047cb14ba213b38f},
      {"mlterm", {80, 25, 8, 16, 640, 400, {1, 1}}, 0x90745c8cb67b6632},
  };
  for (const auto& c : cases) {
    const std::string bytes = render_for(c.term, c.layout, screen);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(bytes)));
    EXPECT_EQ(fnv1a(bytes), c.checksum)
        << c.term << ": " << hex << ", " << bytes.size() << " bytes";
    EXPECT_EQ(bytes.back(), '\n') << c.term;
  }
}

TEST(TerminalPicture, KittyImageIsTheScreenInChunksForTheCellsItCovers) {
  const ScreenModel screen = bars_screen();
  const std::string bytes = render_for("xterm-kitty", {40, 13, 8, 16, 320, 200, {1, 2}}, screen);
  auto kitty = decode_kitty(bytes);
  ASSERT_TRUE(kitty);
  EXPECT_EQ(kitty->keys["a"], "T");
  EXPECT_EQ(kitty->keys["f"], "100");
  // No cells given: every kitty release shows the PNG pixel for pixel, its aspect kept.
  EXPECT_EQ(kitty->keys.count("c"), 0u);
  EXPECT_EQ(kitty->keys.count("r"), 0u);
  EXPECT_EQ(kitty->image.width, 320);
  EXPECT_EQ(kitty->image.height, 200);
  // Bar 3 is palette entry 3, levels (3, 12, 5): 8-bit 51, 204, 85; bars are 20 pixels wide.
  EXPECT_EQ(kitty->image.at(70, 150), (Colour{51, 204, 85}));
  // Bar 15 is (15, 0, 9): 255, 0, 153.
  EXPECT_EQ(kitty->image.at(310, 20), (Colour{255, 0, 153}));
  ASSERT_GE(kitty->chunks.size(), 1u);
  for (std::size_t i = 0; i < kitty->chunks.size(); ++i) {
    EXPECT_LE(kitty->chunks[i].first, 4096u) << i;
    EXPECT_EQ(kitty->chunks[i].second, i + 1 < kitty->chunks.size() ? "1" : "0") << i;
  }
  EXPECT_EQ(bytes.substr(kitty->sequence.size()), "\n");
}

TEST(TerminalPicture, SixelImageHoldsTheWholePictureAfterTheCutToSixPixels) {
  const ScreenModel screen = bars_screen();
  struct Case {
    PictureLayout layout;
    int width, height;  // of the image, clear rows below the picture included
  } cases[] = {
      // 13 rows of 16 pixels, 208, cut to 204: the 200 of the picture and 4 clear.
      {{40, 13, 8, 16, 320, 200, {1, 2}}, 320, 204},
      // 25 rows are 400 pixels, cut to 396: one row more.
      {{80, 26, 8, 16, 640, 400, {1, 1}}, 640, 414},
      {{128, 41, 10, 20, 1280, 800, {2, 1}}, 1280, 816},
      {{16, 6, 8, 16, 128, 80, {1, 5}}, 128, 96},
  };
  for (const auto& c : cases) {
    const std::string bytes = render_for("foot", c.layout, screen);
    auto sixel = decode_sixel(bytes);
    ASSERT_TRUE(sixel);
    const Image& image = sixel->image;
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // Every pixel of the picture is the screen's at its place, and nothing is set below it.
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const auto& got = image.at(x, y);
        if (y >= c.layout.picture_height) {
          wrong += got.has_value();
          continue;
        }
        const int sx = x * c.layout.scale.divided_by / c.layout.scale.times;
        const int sy = y * c.layout.scale.divided_by / c.layout.scale.times;
        const Rgb8 want =
            output_colour(screen.palette[screen.pixels[std::size_t(sy) * kScreenWidth + sx]]);
        wrong += !got || !near(*got, {want.red, want.green, want.blue}, 3);
      }
    }
    EXPECT_EQ(wrong, 0) << c.width << "x" << c.height;
  }
}

// ---------------------------------------------------------------- the front end in this process

// The kitty pictures in what was written to the terminal.
std::size_t kitty_pictures(const std::string& bytes) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find("\x1b_Ga=T"); at != std::string::npos;
       at = bytes.find("\x1b_Ga=T", at + 1)) {
    ++count;
  }
  return count;
}

TEST(TerminalFrontEnd, ABreakShowsWhatWasDrawnOnceAndThrowsNothing) {
  const char* old_term = std::getenv("TERM");
  const std::string saved_term = old_term ? old_term : "";
  setenv("TERM", "xterm-kitty", 1);
  testing::StreamsOnTerminal terminal({40, 20});
  const ScreenModel screen = bars_screen();
  {
    const auto [front_end, failure] = make_terminal_front_end();
    ASSERT_TRUE(front_end) << failure;
    front_end->entry_started("BARS.SC5");
    request_break(130);
    EXPECT_NO_THROW(front_end->key_waiting(screen));
    request_break(0);  // over, for the tests that follow
    front_end->broken_off(screen);
    front_end->broken_off(screen);
    front_end->finish(screen);
  }
  const std::string written = terminal.written();
  if (old_term)
    setenv("TERM", saved_term.c_str(), 1);
  else
    unsetenv("TERM");
  EXPECT_EQ(kitty_pictures(written), 1u);
  auto kitty = decode_kitty(written);
  ASSERT_TRUE(kitty);
  EXPECT_EQ(kitty->image.width, 320);
  EXPECT_EQ(kitty->image.at(70, 150), (Colour{51, 204, 85}));
}

// ---------------------------------------------------------------- the binary in a pseudo terminal

// zelv on a terminal of `columns` x `rows` cells of 8x16 pixels, with only `env` set.
testing::RunResult run_on_terminal(const fs::path& cwd, const std::vector<std::string>& args,
                                   std::vector<std::string> env, unsigned short columns,
                                   unsigned short rows) {
  testing::RunSetup setup;
  setup.cwd = cwd;
  setup.env = std::move(env);
  setup.terminal = testing::PtySize{columns, rows};
  return testing::run_zelv(args, setup);
}

// Checks every picture pixel whose screen area is one flat colour against the snapshot.
void expect_image_matches(const Image& image, int picture_height, const Snapshot& shot,
                          int tolerance) {
  const double sx = double(kScreenWidth) / image.width;
  const double sy = double(kScreenHeight) / picture_height;
  int compared = 0, wrong = 0;
  for (int y = 0; y < picture_height; y += 2) {
    for (int x = 0; x < image.width; x += 2) {
      if (y * sy < kBelowText) continue;
      const auto want = shot.flat(x * sx, y * sy, (x + 1) * sx, (y + 1) * sy);
      if (!want) continue;
      ++compared;
      const auto& got = image.at(x, y);
      if (!got || !near(*got, *want, tolerance)) {
        if (++wrong <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << (got ? describe(*got) : "clear")
                        << ", snapshot " << describe(*want);
      }
    }
  }
  EXPECT_GT(compared, image.width * picture_height / 20) << "too few flat areas to compare";
  EXPECT_EQ(wrong, 0) << "of " << compared;
  for (int y = picture_height; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y)) {
        ADD_FAILURE() << "row " << y << " below the picture is not clear";
        return;
      }
}

// The picture a run printed, decoded in the form it was printed in, with what follows it.
struct Printed {
  std::optional<Image> image;
  std::string after;
  std::string width, height;  // the cells it was given; empty for sixels
};

Printed decode_printed(const std::string& bytes, PictureForm form) {
  Printed printed;
  std::string sequence;
  if (form == PictureForm::kitty) {
    if (auto kitty = decode_kitty(bytes)) {
      printed = {kitty->image, "", kitty->keys["c"], kitty->keys["r"]};
      sequence = kitty->sequence;
    }
  } else if (form == PictureForm::iterm) {
    if (auto iterm = testing::decode_iterm(bytes)) {
      printed = {iterm->image, "", iterm->arguments["width"], iterm->arguments["height"]};
      sequence = iterm->sequence;
      EXPECT_EQ(iterm->arguments["inline"], "1");
      EXPECT_EQ(iterm->arguments["preserveAspectRatio"], "1");
    }
  } else if (auto sixel = decode_sixel(bytes)) {
    printed.image = sixel->image;
    sequence = sixel->sequence;
  }
  if (printed.image) printed.after = bytes.substr(bytes.find(sequence) + sequence.size());
  return printed;
}

TEST(TerminalPty, KittyItermAndSixelPicturesMatchTheSnapshot) {
  const SampleDir samples("pty");
  const fs::path& dir = samples.path;
  const std::vector<std::string> base_env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                             "PATH=/usr/bin:/bin"};
  struct Case {
    std::vector<std::string> env;
    PictureForm form;
    int width, height, picture_height;  // decoded
  } cases[] = {
      // 40 cells of 8 pixels: half the screen, 320x200, in 13 rows of 16 (12.5 needed). The
      // kitty PNG is the picture at its size; the iTerm2 one the whole screen, for the terminal
      // to scale.
      {{"TERM=xterm-kitty"}, PictureForm::kitty, 320, 200, 200},
      {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, PictureForm::iterm, 640, 400, 400},
      {{"TERM=foot"}, PictureForm::sixel, 320, 204, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.back());
    fs::remove_all(dir / "shots");
    auto env = base_env;
    env.insert(env.end(), c.env.begin(), c.env.end());
    const testing::RunResult run = run_on_terminal(
        dir, {"--display=terminal", "--snapshot=shots", "BARS.SC5", "CARD.SC7"}, env, 40, 20);
    EXPECT_EQ(run.exit_code, 0);
    // The path, then the picture below it, then the next path.
    const std::size_t bars_path = run.out.find("BARS.SC5\r\n");
    const std::size_t card_path = run.out.find("CARD.SC7\r\n");
    ASSERT_NE(bars_path, std::string::npos);
    ASSERT_NE(card_path, std::string::npos);
    const std::string bars_bytes = run.out.substr(bars_path, card_path - bars_path);
    const Snapshot shot = Snapshot::read(dir / "shots" / "0001-BARS.SC5.png");
    ASSERT_EQ(shot.width, kScreenWidth);
    const Printed printed = decode_printed(bars_bytes, c.form);
    ASSERT_TRUE(printed.image);
    EXPECT_EQ(printed.image->width, c.width);
    EXPECT_EQ(printed.image->height, c.height);
    if (c.form == PictureForm::iterm) {
      EXPECT_EQ(printed.width, "40");
      EXPECT_EQ(printed.height, "13");
    }
    // Registers are whole percents.
    expect_image_matches(*printed.image, c.picture_height, shot,
                         c.form == PictureForm::sixel ? 3 : 0);
    // The wait's line below the picture: where the walk stands and what the picture is.
    EXPECT_EQ(printed.after, "\r\n[1/2] BARS.SC5 \u2014 SCREEN 5 256\u00d7212\r\n");
  }
}

// Kitty fills the box it is given. A side the payload leaves out is, before kitty 0.33, the
// PNG's own size in pixels, and since then the side the PNG's aspect gives: in both the box must
// have the screen's aspect and fit the terminal.
TEST(TerminalPty, KittyPicturesKeepTheScreensAspect) {
  const SampleDir samples("aspect");
  const testing::PtySize sizes[] = {
      {20, 12, 9, 18}, {100, 33, 8, 16}, {80, 24, 10, 20}, {33, 17, 7, 15}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows) + " cells of " +
                 std::to_string(size.cell_width) + "x" + std::to_string(size.cell_height));
    testing::RunSetup setup;
    setup.cwd = samples.path;
    setup.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", "TERM=xterm-kitty"};
    setup.terminal = size;
    const testing::RunResult run = testing::run_zelv({"--display=terminal", "BARS.SC5"}, setup);
    EXPECT_EQ(run.exit_code, 0);
    auto kitty = decode_kitty(run.out);
    ASSERT_TRUE(kitty);
    const double png_aspect = double(kitty->image.width) / kitty->image.height;
    EXPECT_NEAR(png_aspect, double(kScreenWidth) / kScreenHeight, 0.01 * png_aspect);
    const bool columns = kitty->keys.count("c") != 0, rows = kitty->keys.count("r") != 0;
    const double given_width = columns ? std::stoi(kitty->keys["c"]) * size.cell_width : 0;
    const double given_height = rows ? std::stoi(kitty->keys["r"]) * size.cell_height : 0;
    struct Box {
      const char* kitty;
      double width, height;
    } boxes[] = {
        {"before 0.33", columns ? given_width : kitty->image.width,
         rows ? given_height : kitty->image.height},
        {"0.33 on", columns ? given_width : (rows ? given_height * png_aspect : kitty->image.width),
         rows ? given_height : (columns ? given_width / png_aspect : kitty->image.height)},
    };
    for (const Box& box : boxes) {
      EXPECT_NEAR(box.width / box.height, png_aspect, 0.01 * png_aspect) << box.kitty;
      // The path and the prompt's line stay in view.
      EXPECT_LE(box.width, size.columns * size.cell_width) << box.kitty;
      EXPECT_LE(box.height, (size.rows - 2) * size.cell_height) << box.kitty;
    }
  }
}

// The dearest sample (a dithered photograph) in every form, on terminals from none at all to
// huge: one picture each, of bounded size.
TEST(TerminalPty, EveryFormIsBoundedAtEveryTerminalSize) {
  const SampleDir samples("bounds");
  struct Size {
    unsigned short columns, rows, cell_width, cell_height;
  };
  const Size sizes[] = {{200, 60, 10, 20}, {1000, 1000, 0, 0}, {1000, 1000, 10, 20},
                        {1, 1, 8, 16},     {0, 0, 0, 0},       {100, 30, 0, 0}};
  struct Form {
    const char* choice;
    PictureForm form;
    std::size_t most;  // bytes of one picture
  } forms[] = {
      {"kitty", PictureForm::kitty, 100 * 1024},
      {"iterm", PictureForm::iterm, 100 * 1024},
      {"sixel", PictureForm::sixel, 200 * 1024},
      // At most 200 columns of about 30 bytes a cell.
      {"symbols", PictureForm::symbols_truecolor, 1500 * 1024},
  };
  for (const auto& form : forms) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(form.choice) + " on " + std::to_string(size.columns) + "x" +
                   std::to_string(size.rows));
      testing::RunSetup setup;
      setup.cwd = samples.path;
      setup.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", "TERM=xterm-256color"};
      setup.terminal = testing::PtySize{size.columns, size.rows, size.cell_width, size.cell_height};
      const testing::RunResult run = testing::run_zelv(
          {"--display=terminal", std::string("--terminal=") + form.choice, "PHOTO.SC8"}, setup);
      EXPECT_EQ(run.exit_code, 0);
      const std::size_t path = run.out.find("PHOTO.SC8\r\n");
      ASSERT_NE(path, std::string::npos) << run.out.substr(0, 200);
      const std::string picture = run.out.substr(path + 11);
      EXPECT_LE(picture.size(), form.most);
      if (form.form == PictureForm::symbols_truecolor) {
        EXPECT_NE(picture.find("2;"), std::string::npos);
        continue;
      }
      const Printed printed = decode_printed(picture, form.form);
      ASSERT_TRUE(printed.image);
      EXPECT_EQ(printed.after, "\r\n[1/1] PHOTO.SC8 \u2014 SCREEN 8 256\u00d7212\r\n");
    }
  }
}

// The kitty question and the device attributes are answered by the test, as a terminal would.
TEST(TerminalPty, TheTerminalsAnswerChoosesAndIsNeverLeftForTheShell) {
  const SampleDir samples("ask");
  struct Case {
    const char* what;
    std::string answer;  // empty: none
    const char* term;
    std::string printed;
    // Over a slow link: the answer comes once the picture waits, just ahead of the key typed
    // at it.
    bool late = false;
  } cases[] = {
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", "xterm-256color", "\x1b_Ga=T,f=100"},
      {"sixel", "\x1b[?62;4;22c", "xterm-256color", "\x1bP0;1;0q"},
      {"neither", "\x1b[?62;22c", "xterm-256color", "8;2;"},
      {"garbage", "\x1b_G\x1b[?zzc~~", "foot", "\x1bP0;1;0q"},
      {"no answer", "", "foot", "\x1bP0;1;0q"},
      {"late, before the key", "\x1b_Gi=31;OK\x1b\\\x1b[?2;0;1000;1000S\x1b[?62;4;22c",
       "xterm-256color", "8;2;", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RunSetup setup;
    setup.cwd = samples.path;
    setup.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin",
                 std::string("TERM=") + c.term};
    setup.terminal = testing::PtySize{80, 40};
    // What is left in the terminal's input after zelv ends is read by the shell's next command.
    testing::Child child = testing::spawn_command(
        {"/bin/bash", "-c",
         "\"$0\" \"$@\"; stty -icanon min 0 time 0; echo \"LEFT[$(dd bs=1k count=1 2>/dev/null | "
         "od -An -tx1 | tr -d ' \\n')]\"",
         ZELV_BINARY, "--display=terminal", "BARS.SC5"},
        setup);
    std::string seen;
    ASSERT_TRUE(testing::read_until(child, std::string(kTerminalQuestion), seen));
    if (!c.answer.empty() && !c.late) {
      ASSERT_EQ(write(child.input(), c.answer.data(), c.answer.size()), ssize_t(c.answer.size()));
    }
    // The picture waits for its key; what a garbled answer leaves open may take the first ones.
    ASSERT_TRUE(testing::read_until(child, "[1/1] ", seen)) << seen.substr(0, 300);
    if (c.late) {
      ASSERT_EQ(write(child.input(), c.answer.data(), c.answer.size()), ssize_t(c.answer.size()));
    }
    for (int tries = 0; tries < 10 && seen.find("LEFT[") == std::string::npos; ++tries) {
      ASSERT_EQ(write(child.input(), "q", 1), 1);
      testing::read_until(child, "]\r\n", seen, 1500ms);
    }
    ASSERT_TRUE(testing::read_until(child, "]\r\n", seen)) << seen.substr(0, 300);
    child.wait();
    EXPECT_NE(seen.find(c.printed), std::string::npos) << seen.substr(0, 300);
    EXPECT_NE(seen.find("LEFT[]"), std::string::npos) << seen.substr(seen.rfind("LEFT["));
  }
}

// xterm drops a sixel image beyond its maxGraphicSize: the picture keeps within what the
// terminal says, else within xterm's default where the terminal type is xterm's.
TEST(TerminalPty, SixelPicturesKeepWithinTheTerminalsLimit) {
  const SampleDir samples("limit");
  struct Case {
    const char* what;
    std::string answer;
    const char* term;
    int width, most_height;  // decoded
  } cases[] = {
      // 200x60 cells of 10x20: twice the screen fits, 1280x800.
      {"room for twice", "\x1b[?2;0;2000;1200S\x1b[?62;4;22c", "xterm-256color", 1280, 1200},
      {"xterm's default", "\x1b[?2;0;1000;1000S\x1b[?62;4;22c", "xterm-256color", 640, 1000},
      {"a canvas too high for twice", "\x1b[?2;0;2000;800S\x1b[?62;4;22c", "xterm-256color", 640,
       800},
      {"less than the screen", "\x1b[?2;0;500;300S\x1b[?62;4;22c", "xterm-256color", 320, 300},
      {"unsaid, xterm", "\x1b[?62;4;22c", "xterm-256color", 640, 1000},
      {"unsaid, another", "\x1b[?62;4;22c", "foot", 1280, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RunSetup setup;
    setup.cwd = samples.path;
    setup.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin",
                 std::string("TERM=") + c.term};
    setup.terminal = testing::PtySize{200, 60, 10, 20};
    testing::Child child = testing::spawn_zelv({"--display=terminal", "BARS.SC5"}, setup);
    std::string seen;
    ASSERT_TRUE(testing::read_until(child, std::string(kTerminalQuestion), seen));
    ASSERT_EQ(write(child.input(), c.answer.data(), c.answer.size()), ssize_t(c.answer.size()));
    ASSERT_TRUE(testing::read_until(child, "[1/1] ", seen)) << seen.substr(0, 300);
    ASSERT_EQ(write(child.input(), "q", 1), 1);
    child.wait();
    const auto sixel = decode_sixel(seen);
    ASSERT_TRUE(sixel) << seen.substr(0, 300);
    EXPECT_EQ(sixel->image.width, c.width);
    EXPECT_GE(sixel->image.height, c.width * kScreenHeight / kScreenWidth);
    EXPECT_LE(sixel->image.height, c.most_height);
  }
}

// Over a slow link the answer comes after the wait: it is no key, is never echoed nor left for
// the shell, and the form it gives is used from the next picture on.
TEST(TerminalPty, ALateAnswerIsTakenOutOfTheKeysAndChoosesTheNextPicture) {
  const SampleDir samples("late");
  const std::string answer = "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c";
  for (const bool waits : {false, true}) {
    SCOPED_TRACE(waits ? "with /k" : "without waits");
    testing::RunSetup setup;
    setup.cwd = samples.path;
    setup.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", "TERM=xterm-256color"};
    setup.terminal = testing::PtySize{80, 40};
    std::vector<std::string> command = {
        "/bin/bash", "-c",
        "\"$0\" \"$@\"; stty -icanon min 0 time 0; echo \"LEFT[$(dd bs=1k count=1 2>/dev/null | "
        "od -An -tx1 | tr -d ' \\n')]\"",
        ZELV_BINARY, "--display=terminal"};
    if (waits) command.push_back("/k");
    command.insert(command.end(), {"BARS.SC5", "CARD.SC7"});
    testing::Child child = testing::spawn_command(command, setup);
    std::string seen;
    ASSERT_TRUE(testing::read_until(child, std::string(kTerminalQuestion), seen));
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(write(child.input(), answer.data(), answer.size()), ssize_t(answer.size()));
    if (waits) {
      ASSERT_TRUE(testing::read_until(child, "\a", seen)) << seen.substr(0, 300);
      std::this_thread::sleep_for(500ms);
      testing::read_until(child, "CARD.SC7", seen, 100ms);
      EXPECT_EQ(seen.find("CARD.SC7"), std::string::npos) << "the answer ended the wait";
      ASSERT_EQ(write(child.input(), "k", 1), 1);
      // The second wait, after the second picture.
      for (int tries = 0; tries < 600 && std::count(seen.begin(), seen.end(), '\a') < 2; ++tries)
        testing::read_until(child, "\a\a", seen, 100ms);
      ASSERT_EQ(write(child.input(), "k", 1), 1);
    } else {
      // Without /k each picture waits for its key all the same, with no bell.
      ASSERT_TRUE(testing::read_until(child, "[1/2] ", seen)) << seen.substr(0, 300);
      std::this_thread::sleep_for(500ms);
      testing::read_until(child, "CARD.SC7", seen, 100ms);
      EXPECT_EQ(seen.find("CARD.SC7"), std::string::npos) << "the answer ended the wait";
      ASSERT_EQ(write(child.input(), "n", 1), 1);
      ASSERT_TRUE(testing::read_until(child, "[2/2] ", seen)) << seen.substr(0, 300);
      ASSERT_EQ(write(child.input(), "q", 1), 1);
    }
    ASSERT_TRUE(testing::read_until(child, "]\r\n", seen)) << seen.substr(0, 300);
    EXPECT_EQ(testing::exit_code_of(child.wait()), 0);
    EXPECT_NE(seen.find("LEFT[]"), std::string::npos) << seen.substr(seen.rfind("LEFT["));
    EXPECT_EQ(seen.find("?62"), std::string::npos) << "the answer was echoed";
    // The first picture in the symbols the terminal type has; the second, where there is one,
    // in the form the answer gave.
    const std::size_t card = seen.find("CARD.SC7");
    ASSERT_NE(card, std::string::npos);
    EXPECT_NE(seen.substr(0, card).find("8;2;"), std::string::npos);
    EXPECT_EQ(seen.substr(0, card).find("\x1b_Ga=T"), std::string::npos);
    EXPECT_NE(seen.find("\x1b_Ga=T", card), std::string::npos) << seen.substr(card, 300);
  }
}

// A crash while a picture waits for its key: the terminal is put back, and the process still
// ends by the fault's signal. A sanitizer build reports faults its own way.
TEST(TerminalPty, ACrashPutsTheTerminalBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer handles faults";
#endif
  const struct rlimit no_core = {0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  const SampleDir samples("crash");
  for (const int fault : {SIGSEGV, SIGBUS}) {
    SCOPED_TRACE(fault);
    testing::RunSetup setup;
    setup.cwd = samples.path;
    setup.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", "TERM=xterm-kitty"};
    setup.terminal = testing::PtySize{80, 40};
    testing::Child run = testing::spawn_zelv({"--display=terminal", "/k", "BARS.SC5"}, setup);
    std::string seen;
    ASSERT_TRUE(testing::read_until(run, "\a", seen)) << seen.substr(0, 300);
    struct termios mode {};
    ASSERT_EQ(tcgetattr(run.input(), &mode), 0);
    ASSERT_FALSE(mode.c_lflag & ICANON) << "not waiting in raw mode";
    kill(run.pid(), fault);
    const int status = run.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << testing::exit_code_of(status);
    EXPECT_EQ(WTERMSIG(status), fault);
    ASSERT_EQ(tcgetattr(run.input(), &mode), 0);
    EXPECT_TRUE((mode.c_lflag & ICANON) && (mode.c_lflag & ECHO)) << "the terminal was left raw";
  }
}

// No picture, and not one escape sequence, where the terminal cannot draw; the console gets the
// shapes its font has.
TEST(TerminalPty, TerminalsThatCannotDrawGetText) {
  const SampleDir samples("text");
  for (const char* term : {"TERM=dumb", "TERM=vt100", "TERM="}) {
    SCOPED_TRACE(term);
    const testing::RunResult run =
        run_on_terminal(samples.path, {"--display=terminal", "BARS.SC5", "CARD.SC7"},
                        {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", term}, 80, 24);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find("CARD.SC7"), std::string::npos);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out.substr(0, 200);
  }
  const testing::RunResult run = run_on_terminal(
      samples.path, {"--display=terminal", "PHOTO.SC8"},
      {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", "TERM=linux"}, 80, 24);
  std::size_t symbols = 0;
  // Up to the wait's line, whose dash and times sign are text.
  for (std::size_t i = 0; i < run.out.find("[1/1] "); ++i) {
    const auto lead = static_cast<unsigned char>(run.out[i]);
    if (lead < 0x80) continue;
    const std::string symbol = run.out.substr(i, lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2);
    i += symbol.size() - 1;
    ++symbols;
    EXPECT_TRUE(symbol == "\u2588" || symbol == "\u2580" || symbol == "\u2584" ||
                symbol == "\u258c" || symbol == "\u2590")
        << "no glyph on the console: " << ::testing::PrintToString(symbol);
  }
  EXPECT_GT(symbols, 0u);
  EXPECT_EQ(run.out.find("\x1b[38;5;"), std::string::npos);
}

TEST(TerminalPty, EntriesWithNothingDrawnPrintOnlyTheirLines) {
  const SampleDir samples("nothing");
  const std::vector<std::string> env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin",
                                        "TERM=xterm-kitty"};
  // A refused header, a file of no kind and a good picture: one picture in all.
  const testing::RunResult run = run_on_terminal(
      samples.path, {"--display=terminal", "BROKEN.SC8", "BARS.PL5", "GRADIENT.SC8"}, env, 40, 20);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(kitty_pictures(run.out), 1u);
  EXPECT_LT(run.out.find("BARS.PL5"), run.out.find("GRADIENT.SC8"));
  EXPECT_LT(run.out.find("GRADIENT.SC8"), run.out.find("\x1b_Ga=T"));
}

TEST(TerminalPty, WithoutATerminalTheTerminalIsRefused) {
  const SampleDir samples("refused");
  const fs::path& dir = samples.path;
  testing::RunSetup setup;
  setup.cwd = dir;
  const testing::RunResult run = testing::run_zelv({"--display=terminal", "BARS.SC5"}, setup);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("standard output is not a terminal"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("BARS.SC5"), std::string::npos);
}

// ---------------------------------------------------------------- the binary in tmux

// The standard colour (0..15) a colour unmistakably is: every channel near 0 or near full.
std::optional<int> clear_standard_colour(const Colour& c) {
  int bits = 0;
  for (int i = 0; i < 3; ++i) {
    if (c[i] > 192)
      bits |= 1 << i;
    else if (c[i] >= 64)
      return std::nullopt;
  }
  return bits == 0 ? 0 : bits + 8;
}

// On a 100x40 pane of 16x32-pixel cells the screen is 100 cells wide and 1000 pixels high:
// 31 whole rows, each cell 6.4 x 12.9 screen pixels.
constexpr int kPaneColumns = 100;
constexpr int kPictureRows = 31;
constexpr double kCellWidth = 6.4;
constexpr double kCellHeight = 400.0 / kPictureRows;

struct Compared {
  int cells = 0;
  int wrong = 0;
};

// Compares every flat cell of the picture below line `path_line` with the snapshot.
Compared compare_picture(const std::vector<std::vector<Cell>>& lines, std::size_t path_line,
                         const Snapshot& shot, PictureForm form) {
  Compared result;
  for (int row = 0; row + 1 < kPictureRows; ++row) {
    const auto& cells = lines.at(path_line + 1 + static_cast<std::size_t>(row));
    EXPECT_EQ(cells.size(), std::size_t{kPaneColumns}) << "picture row " << row;
    for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
      const double y0 = row * kCellHeight;
      if (y0 < kBelowText) continue;
      const auto want =
          shot.flat(column * kCellWidth, y0, (column + 1) * kCellWidth, y0 + kCellHeight);
      if (!want) continue;
      const auto got = shown(cells[static_cast<std::size_t>(column)]);
      bool ok = false;
      switch (form) {
        case PictureForm::symbols_truecolor:
          ok = got && got->kind == Pen::direct && got->rgb == *want;
          break;
        case PictureForm::symbols_256:
          // The nearest of the colour cube lies within half its widest step.
          ok = got && got->kind == Pen::indexed && got->index >= 16 &&
               near(xterm_colour(got->index), *want, 48);
          break;
        default: {
          const auto standard = clear_standard_colour(*want);
          if (!standard) continue;
          ok = got && got->kind == Pen::standard && got->index == *standard;
        }
      }
      ++result.cells;
      if (!ok && ++result.wrong <= 5)
        ADD_FAILURE() << "cell " << column << "," << row << ": "
                      << (got ? (got->kind == Pen::direct ? describe(got->rgb)
                                                          : std::to_string(got->index))
                              : std::string("two colours"))
                      << ", snapshot " << describe(*want);
    }
  }
  return result;
}

std::size_t line_of(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return lines.size();
}

// Every picture waits on a terminal: each wait's line is answered, the last one's with q.
void walk_through(const Tmux& tmux, int pictures) {
  for (int at = 1; at <= pictures; ++at) {
    const std::string line = "[" + std::to_string(at) + "/" + std::to_string(pictures) + "] ";
    ASSERT_TRUE(tmux.wait_for(line)) << tmux.capture();
    tmux.keys(at == pictures ? "q" : "n");
  }
}

TEST(TerminalTmux, PicturesBelowThePathsInTheColoursOfTheSnapshots) {
  struct Case {
    const char* environment;
    PictureForm form;
    int least_cells;
  } cases[] = {
      {"TERM=tmux-256color COLORTERM=truecolor", PictureForm::symbols_truecolor, 500},
      // tmux says 256 colours unless COLORTERM says more.
      {"TERM=tmux-256color", PictureForm::symbols_256, 500},
      {"TERM=linux", PictureForm::symbols_16, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment);
    const SampleDir samples("colours");
    const fs::path& dir = samples.path;
    Tmux tmux(dir, std::string("unset COLORTERM; export ") + c.environment +
                       "\n\"" ZELV_BINARY
                       "\" --display=terminal --snapshot=shots BARS.SC5 CARD.SC7\n"
                       "echo \"rc=$?\"");
    walk_through(tmux, 2);
    ASSERT_TRUE(tmux.wait_for("END"));
    const auto plain = split_lines(tmux.capture());
    const auto lines = parse_capture(tmux.capture(true));
    ASSERT_EQ(plain.size(), lines.size());
    const std::size_t bars = line_of(plain, "BARS.SC5");
    const std::size_t card = line_of(plain, "CARD.SC7");
    ASSERT_LT(bars, card) << tmux.capture();
    ASSERT_LT(card + 3 + kPictureRows, plain.size()) << tmux.capture();
    // BARS.SC5's picture fills the rows up to the next path; CARD.PL7 is missing, so the
    // message about it comes between CARD.SC7's path and its picture.
    EXPECT_EQ(plain[bars].substr(0, plain[bars].find_last_not_of(' ') + 1), "BARS.SC5");
    // Each picture has its wait's line below it.
    EXPECT_EQ(card, bars + 2 + kPictureRows);
    EXPECT_TRUE(plain[bars + 1 + kPictureRows].starts_with("[1/2] BARS.SC5 \u2014 SCREEN 5 "));
    const std::size_t rc = line_of(plain, "rc=0");
    EXPECT_EQ(rc, card + 3 + kPictureRows) << tmux.capture();
    EXPECT_TRUE(plain[rc - 1].starts_with("[2/2] CARD.SC7 \u2014 SCREEN 7 512\u00d7424"));
    // Only the device attributes were asked: tmux took no question for the pane's title.
    EXPECT_EQ(tmux.pane_title().find("Gi="), std::string::npos) << tmux.pane_title();
    const Compared bars_cells =
        compare_picture(lines, bars, Snapshot::read(dir / "shots" / "0001-BARS.SC5.png"), c.form);
    const Compared card_cells = compare_picture(
        lines, card + 1, Snapshot::read(dir / "shots" / "0002-CARD.SC7.png"), c.form);
    EXPECT_GE(bars_cells.cells + card_cells.cells, c.least_cells);
    EXPECT_EQ(bars_cells.wrong + card_cells.wrong, 0);
  }
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// tmux shows no kitty or iTerm2 pictures, and sixels only when built for them; what zelv
// wrote to the pane is taken as it came, by tmux's pipe-pane.
TEST(TerminalTmux, PixelFormsWrittenToThePaneMatchTheSnapshot) {
  struct Case {
    const char* choice;
    PictureForm form;
    int width, height, picture_height;
  } cases[] = {
      // 100x40 cells: the iTerm2 PNG is the whole screen, in 80x25 cells.
      {"iterm", PictureForm::iterm, 640, 400, 400},
      // tmux reports its cells' pixels: the scale of the pixel forms follows them.
      {"kitty", PictureForm::kitty, 0, 0, 0},
      {"sixel", PictureForm::sixel, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    const SampleDir samples("pane");
    const fs::path& dir = samples.path;
    Tmux tmux(
        dir,
        std::string(
            "export TERM=tmux-256color\ntmux pipe-pane -o \"cat > '$PWD/pane.bin'\"\n\"" ZELV_BINARY
            "\" --display=terminal --snapshot=shots --terminal=") +
            c.choice + " BARS.SC5\necho \"rc=$?\"");
    walk_through(tmux, 1);
    ASSERT_TRUE(tmux.wait_for("END"));
    const auto plain = split_lines(tmux.capture());
    EXPECT_LT(line_of(plain, "BARS.SC5"), line_of(plain, "rc=0")) << tmux.capture();
    // tmux hands the pane's output to the pipe as it goes: wait for the end to arrive there.
    std::string bytes;
    for (int tries = 0; tries < 400 && bytes.find("rc=") == std::string::npos; ++tries) {
      std::this_thread::sleep_for(50ms);
      std::ifstream in(dir / "pane.bin", std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t path = bytes.find("BARS.SC5\r\n");
    ASSERT_NE(path, std::string::npos);
    const Printed printed = decode_printed(bytes.substr(path), c.form);
    ASSERT_TRUE(printed.image);
    const int picture_height =
        c.picture_height ? c.picture_height : printed.image->width * kScreenHeight / kScreenWidth;
    EXPECT_EQ(printed.image->width, c.width ? c.width : printed.image->width);
    EXPECT_EQ(printed.image->height, c.height ? c.height : printed.image->height);
    EXPECT_GE(printed.image->height, picture_height);
    if (c.form == PictureForm::iterm) {
      EXPECT_EQ(printed.width, "80");
      EXPECT_EQ(printed.height, "25");
    }
    expect_image_matches(*printed.image, picture_height,
                         Snapshot::read(dir / "shots" / "0001-BARS.SC5.png"),
                         c.form == PictureForm::sixel ? 3 : 0);
    EXPECT_TRUE(printed.after.starts_with("\r\n"));
  }
}

// While /k waits, the path and the message lines are on screen above the picture, and a line
// is left below it.
TEST(TerminalTmux, TheNameStaysOnScreenWhileTheKeyIsAwaited) {
  for (const char* form : {"symbols", "auto"}) {
    SCOPED_TRACE(form);
    const SampleDir samples("name");
    constexpr int kRows = 20;
    Tmux tmux(samples.path,
              std::string("export TERM=tmux-256color COLORTERM=truecolor\nclear\n\"" ZELV_BINARY
                          "\" --display=terminal /k --terminal=") +
                  form + " CARD.SC7\necho \"rc=$?\"",
              100, kRows);
    ASSERT_TRUE(tmux.wait_for("CARD.SC7"));
    std::this_thread::sleep_for(700ms);
    const auto lines = split_lines(tmux.capture());
    ASSERT_GE(lines.size(), std::size_t{kRows});
    const std::size_t top = lines.size() - kRows;
    const std::size_t name = line_of(lines, "CARD.SC7");
    EXPECT_GE(name, top) << tmux.capture();
    // CARD.PL7 is missing: the message about it is the entry's second line.
    EXPECT_LT(name + 1, lines.size());
    const auto cells = parse_capture(tmux.capture(true));
    ASSERT_EQ(cells.size(), lines.size());
    // The picture is narrower than the pane, bound by its height.
    EXPECT_GT(cells[name + 2].size(), std::size_t{20}) << tmux.capture();
    tmux.keys("x");
    ASSERT_TRUE(tmux.wait_for("rc=0"));
  }
}

TEST(TerminalTmux, SpaceCutsAPictureShortAndWhatWasDrawnIsShown) {
  const SampleDir samples("space");
  const fs::path& dir = samples.path;
  // The space is typed while the shell still sleeps: the first key poll of the run sees it.
  Tmux tmux(dir,
            "export TERM=tmux-256color COLORTERM=truecolor\necho READY\nsleep 2\n\"" ZELV_BINARY
            "\" --display=terminal --snapshot=shots CARD.SC7 BARS.SC5\necho \"rc=$?\"");
  ASSERT_TRUE(tmux.wait_for("READY"));
  tmux.keys("Space");
  walk_through(tmux, 2);
  ASSERT_TRUE(tmux.wait_for("END"));
  const Snapshot card = Snapshot::read(dir / "shots" / "0001-CARD.SC7.png");
  const Snapshot bars = Snapshot::read(dir / "shots" / "0002-BARS.SC5.png");
  ASSERT_EQ(card.width, kScreenWidth);
  ASSERT_EQ(bars.width, kScreenWidth);
  // One source line drawn, under the text; the next file is drawn whole.
  EXPECT_TRUE(card.flat(0, kBelowText, kScreenWidth, kScreenHeight));
  EXPECT_FALSE(bars.flat(0, kBelowText, kScreenWidth, kScreenHeight));
  const auto plain = split_lines(tmux.capture());
  const auto lines = parse_capture(tmux.capture(true));
  const std::size_t card_line = line_of(plain, "CARD.SC7");
  const std::size_t bars_line = line_of(plain, "BARS.SC5");
  ASSERT_LT(bars_line, plain.size()) << tmux.capture();
  // CARD.SC7: its path, the message about CARD.PL7, the picture as far as it was drawn.
  const Compared cut = compare_picture(lines, card_line + 1, card, PictureForm::symbols_truecolor);
  EXPECT_GT(cut.cells, 1000);
  EXPECT_EQ(cut.wrong, 0);
  const Compared whole = compare_picture(lines, bars_line, bars, PictureForm::symbols_truecolor);
  EXPECT_GT(whole.cells, 1000);
  EXPECT_EQ(whole.wrong, 0);
}

// In a walk that waits, q typed while a picture draws ends the run at once, the picture cut
// short; another key is kept for the picture's wait, the picture drawn whole.
TEST(TerminalTmux, KeysTypedWhileAPictureDrawsEndTheRunOrWaitForIt) {
  for (const char* key : {"q", "n"}) {
    SCOPED_TRACE(key);
    const SampleDir samples("drawing");
    const fs::path& dir = samples.path;
    Tmux tmux(dir,
              "export TERM=tmux-256color COLORTERM=truecolor\necho READY\nsleep 2\n\"" ZELV_BINARY
              "\" --display=terminal --snapshot=shots CARD.SC7 BARS.SC5\necho \"rc=$?\"");
    ASSERT_TRUE(tmux.wait_for("READY"));
    tmux.keys(key);
    const bool quits = *key == 'q';
    if (!quits) {
      ASSERT_TRUE(tmux.wait_for("[2/2] BARS.SC5")) << tmux.capture();
      EXPECT_FALSE(contains(tmux.capture(), "rc="));
      tmux.keys("q");
    }
    ASSERT_TRUE(tmux.wait_for("rc=0")) << tmux.capture();
    const Snapshot card = Snapshot::read(dir / "shots" / "0001-CARD.SC7.png");
    ASSERT_EQ(card.width, kScreenWidth);
    EXPECT_EQ(card.flat(0, kBelowText, kScreenWidth, kScreenHeight).has_value(), quits);
    EXPECT_EQ(fs::exists(dir / "shots" / "0002-BARS.SC5.png"), !quits);
  }
}

TEST(TerminalTmux, WaitSwitchWaitsForAnyKeyAndKeysAreNotEchoed) {
  const SampleDir samples("wait");
  const fs::path& dir = samples.path;
  Tmux tmux(dir, "export TERM=tmux-256color COLORTERM=truecolor\n\"" ZELV_BINARY
                 "\" --display=terminal /k BARS.SC5 CARD.SC7\necho \"rc=$?\"");
  ASSERT_TRUE(tmux.wait_for("BARS.SC5"));
  std::this_thread::sleep_for(700ms);
  std::string screen = tmux.capture();
  EXPECT_FALSE(contains(screen, "CARD.SC7")) << screen;
  EXPECT_FALSE(contains(screen, "rc="));
  // The picture is shown before the wait: 32 rows of 100 cells below the path.
  const auto waiting = split_lines(screen);
  const auto cells = parse_capture(tmux.capture(true));
  const std::size_t bars = line_of(waiting, "BARS.SC5");
  ASSERT_LT(bars + kPictureRows, cells.size());
  for (int row = 1; row <= kPictureRows; ++row)
    EXPECT_EQ(cells[bars + static_cast<std::size_t>(row)].size(), std::size_t{kPaneColumns}) << row;

  tmux.keys("x");
  ASSERT_TRUE(tmux.wait_for("CARD.SC7"));
  std::this_thread::sleep_for(700ms);
  screen = tmux.capture();
  EXPECT_FALSE(contains(screen, "rc=")) << "the last file waits too";
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for("rc=0"));
  screen = tmux.capture();
  EXPECT_FALSE(contains(screen, "x")) << "a key was echoed:\n" << screen;
}

TEST(TerminalTmux, TerminalModesComeBackOnEveryExit) {
  struct Case {
    const char* what;
    const char* arguments;
    const char* keys;  // sent once the picture is shown; empty: none
    int signal;        // sent to zelv once the picture is shown; 0: none
    const char* result;
  } cases[] = {
      {"normal end", "BARS.SC5", "q", 0, "rc=0"},
      {"error: no path", "", "", 0, "rc=1"},
      {"SIGINT from CTRL+C", "/k BARS.SC5", "C-c", 0, "rc=130"},
      {"SIGTERM", "/k BARS.SC5", "", SIGTERM, "rc=143"},
      {"SIGHUP", "/k BARS.SC5", "", SIGHUP, "rc=129"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SampleDir samples("modes");
    const fs::path& dir = samples.path;
    Tmux tmux(dir, std::string("export TERM=tmux-256color\nstty -g > before\n"
                               "bash -c 'echo $$ > zelv.pid; exec \"$0\" \"$@\"' \"" ZELV_BINARY
                               "\" --display=terminal ") +
                       c.arguments +
                       "\necho \"rc=$?\"\nstty -g > after\n"
                       "cmp -s before after && echo MODES-SAME || echo MODES-CHANGED");
    if (*c.keys || c.signal) {
      ASSERT_TRUE(tmux.wait_for("BARS.SC5"));
      std::this_thread::sleep_for(700ms);
      ASSERT_FALSE(contains(tmux.capture(), "rc=")) << "not waiting for a key";
      if (*c.keys) tmux.keys(c.keys);
      if (c.signal) {
        std::ifstream pid_file(dir / "zelv.pid");
        pid_t pid = 0;
        ASSERT_TRUE(pid_file >> pid);
        kill(pid, c.signal);
      }
    }
    ASSERT_TRUE(tmux.wait_for("END")) << tmux.capture();
    const std::string screen = tmux.capture();
    EXPECT_TRUE(contains(screen, c.result)) << screen;
    EXPECT_TRUE(contains(screen, "MODES-SAME")) << screen;
  }
}

TEST(TerminalTmux, StopHandsTheTerminalBackAndContinueTakesItAgain) {
  const SampleDir samples("stop");
  const fs::path& dir = samples.path;
  Tmux tmux(dir, "set -m\nexport TERM=tmux-256color\n\"" ZELV_BINARY
                 "\" --display=none --verbose /k BARS.SC5 CARD.SC7\n"
                 "stty -a | grep -o -- '-\\?icanon' > stopped; echo STOPPED\nfg\necho \"rc=$?\"");
  ASSERT_TRUE(tmux.wait_for("BARS.SC5"));
  std::this_thread::sleep_for(300ms);
  tmux.keys("C-z");
  ASSERT_TRUE(tmux.wait_for("STOPPED")) << tmux.capture();
  std::ifstream stopped(dir / "stopped");
  std::string mode;
  stopped >> mode;
  EXPECT_EQ(mode, "icanon") << "the shell got the terminal in the viewer's raw mode";
  std::this_thread::sleep_for(300ms);
  tmux.keys("x");  // one key, no Enter: raw again after fg
  ASSERT_TRUE(tmux.wait_for("CARD.SC7")) << tmux.capture();
  tmux.keys("y");
  ASSERT_TRUE(tmux.wait_for("rc=0")) << tmux.capture();
  const std::string screen = tmux.capture();
  EXPECT_FALSE(contains(screen, "x\n") || contains(screen, "y\n")) << screen;
}

}  // namespace
}  // namespace zelv::hosts

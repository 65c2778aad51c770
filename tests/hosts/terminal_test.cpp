// The terminal front end, tested as a person sees it: the real binary in tmux and in a pseudo
// terminal, its pictures compared with the snapshots of the same screens.
#include "hosts/terminal/terminal.hpp"

#include <gtest/gtest.h>
#include <signal.h>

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
    for (const auto& sample : samples::all_samples())
      testing::write_file(path / sample.name, sample.bytes);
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
  PictureLayout want;
};

TEST(TerminalLayout, FillsTheWidthAtSixteenToTenWithSquarePixels) {
  const LayoutCase cases[] = {
      // 100 cells of 10x20 (no pixel size known): 1000x625 pixels, 31.25 rows -> 32.
      {"unknown cell size",
       {100, 40, 0, 0},
       PictureForm::symbols_truecolor,
       {100, 32, 10, 20, 625}},
      // tmux's 16x32 cells: 1600x1000 pixels in 32 rows of 32.
      {"tmux cells", {100, 40, 1600, 1280}, PictureForm::symbols_256, {100, 32, 16, 32, 1000}},
      // 8x16 cells: 320x200 in 13 rows (208 pixels, 8 clear below).
      {"kitty", {40, 20, 320, 320}, PictureForm::kitty, {40, 13, 8, 16, 200}},
      // 13 rows of 16 are 208 pixels, cut to 204 for sixel: still holds the 200.
      {"sixel", {40, 20, 320, 320}, PictureForm::sixel, {40, 13, 8, 16, 200}},
      // 5 rows of 16 are 80 pixels, cut to 78 for sixel: one row more.
      {"sixel cut", {16, 24, 128, 384}, PictureForm::sixel, {16, 6, 8, 16, 80}},
      {"no cut", {16, 24, 128, 384}, PictureForm::kitty, {16, 5, 8, 16, 80}},
      // 80x24: the full width needs 25 rows; 73 columns (456 pixels, 23 rows) leave the prompt
      // line.
      {"height bound", {80, 24, 0, 0}, PictureForm::symbols_16, {73, 23, 10, 20, 456}},
      {"one cell", {1, 1, 0, 0}, PictureForm::symbols_16, {1, 1, 10, 20, 6}},
  };
  for (const auto& c : cases) {
    const PictureLayout got = picture_layout(c.size, c.form);
    EXPECT_EQ(got, c.want) << c.what << ": got " << got.columns << "x" << got.rows << " cells of "
                           << got.cell_width << "x" << got.cell_height << ", picture "
                           << got.picture_height;
  }
}

// ---------------------------------------------------------------- detection

TEST(TerminalForm, BestFormTheTerminalTypeSupports) {
  // A red screen; each form must really print it (a form the terminal type lacks prints none).
  ScreenModel red;
  red.palette[0] = {15, 0, 0};
  const std::string kitty = "\x1b_Ga=T", sixel = "\x1bP", direct = "2;255;0;0m", cube = "5;196m",
                    standard = "101m";
  struct Case {
    std::vector<std::string> env;
    PictureForm want;
    const std::string& printed;
  } cases[] = {
      {{"TERM=xterm-kitty"}, PictureForm::kitty, kitty},
      {{"TERM=foot"}, PictureForm::sixel, sixel},
      {{"TERM=mlterm"}, PictureForm::sixel, sixel},
      {{"TERM=xterm-256color"}, PictureForm::symbols_truecolor, direct},
      {{"TERM=tmux-256color"}, PictureForm::symbols_256, cube},
      {{"TERM=tmux-256color", "COLORTERM=truecolor"}, PictureForm::symbols_truecolor, direct},
      {{"TERM=screen"}, PictureForm::symbols_256, cube},
      {{"TERM=screen-256color", "COLORTERM=truecolor"}, PictureForm::symbols_truecolor, direct},
      {{"TERM=tmux-256color", "COLORTERM=24bit"}, PictureForm::symbols_truecolor, direct},
      {{"TERM=linux"}, PictureForm::symbols_16, standard},
  };
  for (auto& c : cases) {
    std::vector<char*> envp;
    for (auto& e : c.env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const TerminalPicture picture(envp.data());
    EXPECT_EQ(picture.form(), c.want) << c.env.back();
    const std::string bytes = picture.render(red, {4, 2, 8, 16, 20});
    EXPECT_NE(bytes.find(c.printed), std::string::npos) << c.env.back() << ": " << bytes;
  }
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

TEST(TerminalPicture, KittyAndSixelBytesOfAHandMadeScreen) {
  const ScreenModel screen = bars_screen();
  // Chafa 1.12's encoders: a change of library or of the conversion shows here.
  struct Case {
    const char* term;
    PictureLayout layout;
    std::uint64_t checksum;
  } cases[] = {
      {"xterm-kitty", {16, 5, 8, 16, 80}, 0x9d644d95f7c0cb30},
      {"foot", {16, 6, 8, 16, 80}, 0xcb144d53e4347b59},
      {"mlterm", {16, 6, 8, 16, 80}, 0xcb144d53e4347b59},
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

TEST(TerminalPicture, KittyImageIsTheScreenAtItsAspectWithClearRowsBelow) {
  const ScreenModel screen = bars_screen();
  const std::string bytes = render_for("xterm-kitty", {40, 13, 8, 16, 200}, screen);
  auto kitty = decode_kitty(bytes);
  ASSERT_TRUE(kitty);
  EXPECT_EQ(kitty->keys["s"], "320");
  EXPECT_EQ(kitty->keys["v"], "208");
  EXPECT_EQ(kitty->keys["c"], "40");
  EXPECT_EQ(kitty->keys["r"], "13");
  // Bar 3 is palette entry 3, levels (3, 12, 5): 8-bit 51, 204, 85; bars are 20 pixels wide.
  EXPECT_EQ(kitty->image.at(70, 150), (Colour{51, 204, 85}));
  // Bar 15 is (15, 0, 9): 255, 0, 153.
  EXPECT_EQ(kitty->image.at(310, 20), (Colour{255, 0, 153}));
  EXPECT_FALSE(kitty->image.at(100, 204));
}

TEST(TerminalPicture, SixelImageHoldsTheWholePictureAfterTheCutToSixPixels) {
  const ScreenModel screen = bars_screen();
  const std::string bytes = render_for("foot", {40, 13, 8, 16, 200}, screen);
  auto sixel = decode_sixel(bytes);
  ASSERT_TRUE(sixel);
  // 13 rows of 16 pixels, 208, cut to 204: the 200 of the picture and 4 clear.
  EXPECT_EQ(sixel->image.width, 320);
  EXPECT_EQ(sixel->image.height, 204);
  ASSERT_TRUE(sixel->image.at(70, 150));
  EXPECT_TRUE(near(*sixel->image.at(70, 150), {51, 204, 85}, 4));
  EXPECT_TRUE(sixel->image.at(100, 199));
  EXPECT_FALSE(sixel->image.at(100, 201));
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
    std::string error;
    const auto front_end = make_terminal_front_end(error);
    ASSERT_TRUE(front_end) << error;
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
  EXPECT_EQ(kitty->keys["c"], "40");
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

TEST(TerminalPty, KittyAndSixelPicturesMatchTheSnapshot) {
  const SampleDir samples("pty");
  const fs::path& dir = samples.path;
  const std::vector<std::string> base_env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                             "PATH=/usr/bin:/bin"};
  for (const char* term : {"xterm-kitty", "foot"}) {
    SCOPED_TRACE(term);
    fs::remove_all(dir / "shots");
    auto env = base_env;
    env.push_back(std::string("TERM=") + term);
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
    // 40 cells of 8 pixels: 320x200, in 13 rows of 16 (12.5 needed).
    if (std::string(term) == "xterm-kitty") {
      auto kitty = decode_kitty(bars_bytes);
      ASSERT_TRUE(kitty);
      EXPECT_EQ(kitty->keys["c"], "40");
      EXPECT_EQ(kitty->keys["r"], "13");
      EXPECT_EQ(kitty->image.width, 320);
      EXPECT_EQ(kitty->image.height, 208);
      expect_image_matches(kitty->image, 200, shot, 0);
      EXPECT_EQ(bars_bytes.substr(bars_bytes.find(kitty->sequence) + kitty->sequence.size()),
                "\r\n");
    } else {
      auto sixel = decode_sixel(bars_bytes);
      ASSERT_TRUE(sixel);
      EXPECT_EQ(sixel->image.width, 320);
      EXPECT_EQ(sixel->image.height, 204);
      // Registers are whole percents.
      expect_image_matches(sixel->image, 200, shot, 3);
      EXPECT_EQ(bars_bytes.substr(bars_bytes.find(sixel->sequence) + sixel->sequence.size()),
                "\r\n");
    }
  }
}

TEST(TerminalPty, EntriesWithNothingDrawnPrintOnlyTheirLines) {
  const SampleDir samples("nothing");
  const std::vector<std::string> env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin",
                                        "TERM=xterm-kitty"};
  // A refused header, a file of no kind and a good picture: one picture in all.
  const testing::RunResult run = run_on_terminal(
      samples.path, {"--display=terminal", "BROKEN.SC8", "BARS.PL5", "GRADIENT.SC8"}, env, 40, 20);
  EXPECT_EQ(run.exit_code, 0);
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
// 32 rows, each cell 6.4 x 12.8 screen pixels; the last row is partly clear.
constexpr int kPaneColumns = 100;
constexpr int kPictureRows = 32;
constexpr double kCellWidth = 6.4;
constexpr double kCellHeight = 12.8;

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
    ASSERT_TRUE(tmux.wait_for("END"));
    const auto plain = split_lines(tmux.capture());
    const auto lines = parse_capture(tmux.capture(true));
    ASSERT_EQ(plain.size(), lines.size());
    const std::size_t bars = line_of(plain, "BARS.SC5");
    const std::size_t card = line_of(plain, "CARD.SC7");
    ASSERT_LT(bars, card) << tmux.capture();
    ASSERT_LT(card + 2 + kPictureRows, plain.size()) << tmux.capture();
    // BARS.SC5's picture fills the rows up to the next path; CARD.PL7 is missing, so the
    // message about it comes between CARD.SC7's path and its picture.
    EXPECT_EQ(plain[bars].substr(0, plain[bars].find_last_not_of(' ') + 1), "BARS.SC5");
    EXPECT_EQ(card, bars + 1 + kPictureRows);
    const std::size_t rc = line_of(plain, "rc=0");
    EXPECT_EQ(rc, card + 2 + kPictureRows) << tmux.capture();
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

TEST(TerminalTmux, SpaceCutsAPictureShortAndWhatWasDrawnIsShown) {
  const SampleDir samples("space");
  const fs::path& dir = samples.path;
  // The space is typed while the shell still sleeps: the first key poll of the run sees it.
  Tmux tmux(dir,
            "export TERM=tmux-256color COLORTERM=truecolor\necho READY\nsleep 2\n\"" ZELV_BINARY
            "\" --display=terminal --snapshot=shots CARD.SC7 BARS.SC5\necho \"rc=$?\"");
  ASSERT_TRUE(tmux.wait_for("READY"));
  tmux.keys("Space");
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
      {"normal end", "BARS.SC5", "", 0, "rc=0"},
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
                 "\" --display=none /k BARS.SC5 CARD.SC7\n"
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

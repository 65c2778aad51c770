// The terminal front end, tested as a person sees it: the real binary in tmux and in a pseudo
// terminal, its pictures compared with the snapshots of the same screens.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/terminal/terminal_picture.hpp"
#include "sample_dumps.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"

namespace zelv::hosts {
namespace {

using namespace zelv::screen;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Colour = std::array<int, 3>;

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

// A snapshot as colours; it shows the text layer too, so only areas below the text are compared.
struct Snapshot {
  int width = 0, height = 0;
  std::vector<Colour> pixels;

  static Snapshot read(const fs::path& path) {
    const testing::DecodedPng png = testing::read_png(path);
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

// Below the path line and a message line of the text screen (16 pixels a row).
constexpr double kBelowText = 40;

bool near(const Colour& a, const Colour& b, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

std::string describe(const Colour& c) {
  return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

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

// ---------------------------------------------------------------- decoders for the checks

struct Image {
  int width = 0, height = 0;
  std::vector<std::optional<Colour>> pixels;  // nullopt: transparent, the terminal shows through
  const std::optional<Colour>& at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
};

std::string base64_decode(std::string_view text) {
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

// The kitty graphics commands in `bytes`: the first one's keys and the whole RGBA payload.
struct KittyImage {
  std::map<std::string, std::string> keys;
  Image image;
  std::string sequence;  // from the first command's start to the last one's end
};

std::optional<KittyImage> decode_kitty(const std::string& bytes) {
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
    if (first) {
      std::stringstream keys(command.substr(0, semicolon));
      for (std::string kv; std::getline(keys, kv, ',');) {
        const auto eq = kv.find('=');
        out.keys[kv.substr(0, eq)] = kv.substr(eq + 1);
      }
      first = false;
    }
    if (semicolon != std::string::npos) payload += base64_decode(command.substr(semicolon + 1));
    end = stop + 2;
    pos = bytes.find("\x1b_G", end);
  }
  out.sequence = bytes.substr(start, end - start);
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

struct SixelImage {
  Image image;
  std::string sequence;
};

// A plain sixel decoder: raster attributes, colour registers in percent, repeats, bands.
std::optional<SixelImage> decode_sixel(const std::string& bytes) {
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

// ---------------------------------------------------------------- the binary in a pseudo terminal

struct PtyRun {
  std::string out;
  int exit_code = -1;
};

// Runs zelv on a terminal of `columns` x `rows` cells of 8x16 pixels, with only `env` set.
PtyRun run_in_pty(const fs::path& cwd, std::vector<std::string> args, std::vector<std::string> env,
                  unsigned short columns, unsigned short rows) {
  struct winsize ws {};
  ws.ws_col = columns;
  ws.ws_row = rows;
  ws.ws_xpixel = static_cast<unsigned short>(columns * 8);
  ws.ws_ypixel = static_cast<unsigned short>(rows * 16);
  args.insert(args.begin(), ZELV_BINARY);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(cwd.c_str()) == 0) execve(ZELV_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  PtyRun run;
  if (pid < 0) return run;
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(master, chunk, sizeof chunk);
    if (got > 0)
      run.out.append(chunk, static_cast<std::size_t>(got));
    else if (got < 0 && errno == EINTR)
      continue;
    else
      break;  // EIO: the terminal's last user has gone
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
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
    const PtyRun run = run_in_pty(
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

// A tmux server of its own, with one pane of a fixed size running `script` under bash.
class Tmux {
 public:
  Tmux(const fs::path& dir, const std::string& script, int columns = 100, int rows = 40) {
    static int count = 0;
    socket_ = "zelv-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    std::ofstream(dir / "script.sh") << "cd '" << dir.string() << "'\n"
                                     << "export LANG=C.UTF-8 LC_ALL=C.UTF-8\n"
                                     << script << "\necho END\nexec sleep 600\n";
    run("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " \"bash --norc --noprofile '" + (dir / "script.sh").string() + "'\"");
  }
  ~Tmux() {
    run("kill-server");
    const char* tmpdir = std::getenv("TMUX_TMPDIR");
    std::error_code ignored;
    fs::remove(fs::path(tmpdir ? tmpdir : "/tmp") / ("tmux-" + std::to_string(getuid())) / socket_,
               ignored);
  }

  std::string capture(bool escapes = false) const {
    // From the start of the history: a picture may have scrolled up.
    return output("capture-pane -p -N -S -" + std::string(escapes ? " -e" : ""));
  }
  void keys(const std::string& keys) const { run("send-keys " + keys); }
  // Waits until the pane shows `text`.
  bool wait_for(const std::string& text, std::chrono::milliseconds limit = 20s) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

 private:
  std::string command(const std::string& rest) const {
    return "env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -f /dev/null -L " + socket_ + " " +
           rest;
  }
  void run(const std::string& rest) const {
    [[maybe_unused]] const int status = std::system((command(rest) + " >/dev/null 2>&1").c_str());
  }
  std::string output(const std::string& rest) const {
    std::string text;
    if (FILE* pipe = popen(command(rest).c_str(), "r")) {
      char chunk[65536];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        text.append(chunk, n);
      pclose(pipe);
    }
    return text;
  }
  std::string socket_;
};

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A colour as the pane holds it.
struct Pen {
  enum Kind { standard, indexed, direct } kind = standard;
  int index = -1;  // -1: the terminal's default colour
  Colour rgb{};
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct Cell {
  std::string symbol;
  Pen ink, paper;  // as seen, after reverse video
};

// `capture-pane -e`, line by line: the cells with their colours. The attributes carry over
// from one line to the next.
std::vector<std::vector<Cell>> parse_capture(const std::string& text) {
  std::vector<std::vector<Cell>> all;
  Pen fg, bg;
  bool reverse = false;
  for (const std::string& line : split_lines(text)) {
    std::vector<Cell>& cells = all.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find('m', i);
        if (end == std::string::npos) break;
        std::string params = line.substr(i + 2, end - i - 2);
        for (char& ch : params)
          if (ch == ':') ch = ';';
        std::vector<int> p;
        std::stringstream in(params);
        for (std::string v; std::getline(in, v, ';');) p.push_back(v.empty() ? 0 : std::stoi(v));
        if (p.empty()) p.push_back(0);
        for (std::size_t k = 0; k < p.size(); ++k) {
          const int v = p[k];
          Pen* pen = (v == 38 || (v >= 30 && v <= 39) || (v >= 90 && v <= 97)) ? &fg : &bg;
          if (v == 0)
            fg = bg = Pen{}, reverse = false;
          else if (v == 7)
            reverse = true;
          else if (v == 27)
            reverse = false;
          else if (v == 39 || v == 49)
            *pen = Pen{};
          else if ((v >= 30 && v <= 37) || (v >= 40 && v <= 47))
            *pen = {Pen::standard, v % 10, {}};
          else if ((v >= 90 && v <= 97) || (v >= 100 && v <= 107))
            *pen = {Pen::standard, v % 10 + 8, {}};
          else if ((v == 38 || v == 48) && k + 1 < p.size() && p[k + 1] == 5 && k + 2 < p.size()) {
            *pen = {Pen::indexed, p[k + 2], {}};
            k += 2;
          } else if ((v == 38 || v == 48) && k + 1 < p.size() && p[k + 1] == 2 &&
                     k + 4 < p.size()) {
            *pen = {Pen::direct, 0, {p[k + 2], p[k + 3], p[k + 4]}};
            k += 4;
          }
        }
        i = end + 1;
        continue;
      }
      std::size_t length = 1;
      const auto lead = static_cast<unsigned char>(line[i]);
      if (lead >= 0xF0)
        length = 4;
      else if (lead >= 0xE0)
        length = 3;
      else if (lead >= 0xC0)
        length = 2;
      cells.push_back({line.substr(i, length), reverse ? bg : fg, reverse ? fg : bg});
      i += length;
    }
  }
  return all;
}

// The one colour a cell shows, or nullopt where it shows two.
std::optional<Pen> shown(const Cell& cell) {
  if (cell.symbol == " ") return cell.paper;
  if (cell.symbol == "\u2588") return cell.ink;
  if (cell.ink == cell.paper) return cell.ink;
  return std::nullopt;
}

// The xterm 256-colour table above the 16 standard colours.
Colour xterm_colour(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int i = index - 16;
  return {kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]};
}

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

TEST(TerminalPty, EntriesWithNothingDrawnPrintOnlyTheirLines) {
  const SampleDir samples("nothing");
  const std::vector<std::string> env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin",
                                        "TERM=xterm-kitty"};
  // A refused header, a file of no kind and a good picture: one picture in all.
  const PtyRun run = run_in_pty(
      samples.path, {"--display=terminal", "BROKEN.SC8", "BARS.PL5", "GRADIENT.SC8"}, env, 40, 20);
  EXPECT_EQ(run.exit_code, 0);
  std::size_t pictures = 0;
  for (std::size_t at = run.out.find("\x1b_Ga=T"); at != std::string::npos;
       at = run.out.find("\x1b_Ga=T", at + 1)) {
    ++pictures;
  }
  EXPECT_EQ(pictures, 1u);
  EXPECT_LT(run.out.find("BARS.PL5"), run.out.find("GRADIENT.SC8"));
  EXPECT_LT(run.out.find("GRADIENT.SC8"), run.out.find("\x1b_Ga=T"));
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

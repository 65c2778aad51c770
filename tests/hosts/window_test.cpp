// The window as a person uses it: a private X server (Xvfb), the real binary, keys typed with
// xdotool and screenshots taken with ImageMagick's import.
#include "hosts/window/window.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/front_ends.hpp"
#include "sample_dumps.hpp"
#include "screen/screen_model.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"

// Last: Xlib's macros (None, Bool, Status...) must not meet the headers above.
#include <X11/Xlib.h>

namespace zelv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous: the sanitizer build starts and draws several times slower.
constexpr auto kPatience = 20s;

// ---- the X server ----------------------------------------------------------------------------

class XServer {
 public:
  XServer(int width, int height) : log_(testing::fresh_dir("xvfb-log") / "xvfb.log") {
    int ready[2];
    if (pipe(ready) != 0) {
      error_ = "cannot make a pipe for Xvfb";
      return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const int log = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
      }
      // -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
      const std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      std::perror("cannot run Xvfb");
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    struct pollfd wait_for {
      ready[0], POLLIN, 0
    };
    const auto deadline = Clock::now() + kPatience;
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
      if (poll(&wait_for, 1, 100) <= 0) continue;
      char chunk[16];
      const ssize_t got = read(ready[0], chunk, sizeof chunk);
      if (got <= 0) break;
      number.append(chunk, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
      std::ifstream in(log_);
      const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      error_ = "Xvfb did not start (is the xvfb package installed?); its output: " + log;
      return;
    }
    name_ = ":" + number.substr(0, number.find('\n'));
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(log_.parent_path());
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& name() const { return name_; }

  // Runs an X client (xdotool, import, xprop) on this server; its standard output. Bounded in
  // time: import waits for ever on a window that has gone.
  std::string run(const std::string& command, int* status = nullptr) const {
    const std::string line = "DISPLAY=" + name_ + " timeout 10 " + command + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    std::string out;
    char chunk[4096];
    std::size_t got = 0;
    while (pipe != nullptr && (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
      out.append(chunk, got);
    }
    const int code = pipe != nullptr ? pclose(pipe) : -1;
    if (status != nullptr) *status = code;
    return out;
  }
  void must_run(const std::string& command) const {
    int status = 0;
    const std::string out = run(command, &status);
    EXPECT_EQ(status, 0) << "`" << command << "` failed: " << out;
  }

 private:
  fs::path log_;
  pid_t pid_ = -1;
  std::string name_;
  std::string error_;
};

#define START_X(x, width, height) \
  XServer x(width, height);       \
  ASSERT_TRUE(x.ok()) << x.error()

// What a window manager sends when the user clicks the close button. xdotool of this age only
// destroys windows, so Xlib is asked directly.
void send_close_request(const XServer& x, unsigned long window) {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(xlib, nullptr) << dlerror();
  const auto open = reinterpret_cast<::Display* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
  const auto intern =
      reinterpret_cast<Atom (*)(::Display*, const char*, int)>(dlsym(xlib, "XInternAtom"));
  const auto send = reinterpret_cast<int (*)(::Display*, ::Window, int, long, XEvent*)>(
      dlsym(xlib, "XSendEvent"));
  const auto sync = reinterpret_cast<int (*)(::Display*, int)>(dlsym(xlib, "XSync"));
  const auto close = reinterpret_cast<int (*)(::Display*)>(dlsym(xlib, "XCloseDisplay"));
  ASSERT_TRUE(open && intern && send && sync && close);
  ::Display* display = open(x.name().c_str());
  ASSERT_NE(display, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = intern(display, "WM_PROTOCOLS", 0);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(intern(display, "WM_DELETE_WINDOW", 0));
  event.xclient.data.l[1] = CurrentTime;
  send(display, window, 0, NoEventMask, &event);
  sync(display, 0);
  close(display);
  dlclose(xlib);
}

// ---- pictures --------------------------------------------------------------------------------

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* at(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
  }
};

// A binary PPM as import writes it.
Image read_ppm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  auto number = [&in] {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    int value = 0;
    in >> value;
    return value;
  };
  Image image;
  image.width = number();
  image.height = number();
  const int max = number();
  in.get();
  if (magic != "P6" || max != 255 || image.width <= 0 || image.height <= 0) return {};
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()),
          static_cast<std::streamsize>(image.rgb.size()));
  if (!in) return {};
  return image;
}

Image screenshot(const XServer& x, unsigned long window, const fs::path& dir) {
  const fs::path file = dir / "shot.ppm";
  fs::remove(file);
  x.must_run("import -window " + std::to_string(window) + " -depth 8 ppm:" + file.string());
  return read_ppm(file);
}

// A snapshot PNG as the colours it shows.
Image read_snapshot(const fs::path& path) {
  const testing::DecodedPng png = testing::read_png(path);
  Image image;
  if (!png.ok || png.width != 640 || png.height != 400) return image;
  image.width = 640;
  image.height = 400;
  for (const std::uint8_t index : png.indices) {
    const auto& colour = index < png.palette.size() ? png.palette[index] : png.palette.at(0);
    image.rgb.insert(image.rgb.end(), colour.begin(), colour.end());
  }
  return image;
}

std::string colour_text(const std::uint8_t* p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Empty when `shot` is `screen` drawn `scale` times larger from (left, top), black around it.
std::string differences(const Image& shot, const Image& screen, int scale, int left, int top) {
  if (shot.width == 0 || screen.width == 0) return "no picture to compare";
  static constexpr std::uint8_t kBlack[3] = {0, 0, 0};
  long count = 0;
  std::string first;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const int sx = (x - left) / scale;
      const int sy = (y - top) / scale;
      const bool inside = x >= left && y >= top && sx < screen.width && sy < screen.height;
      const std::uint8_t* want = inside ? screen.at(sx, sy) : kBlack;
      const std::uint8_t* got = shot.at(x, y);
      if (std::equal(want, want + 3, got)) continue;
      if (count++ == 0) {
        first = "at (" + std::to_string(x) + "," + std::to_string(y) + ") the window shows " +
                colour_text(got) + ", expected " + colour_text(want);
      }
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " of " + std::to_string(shot.width * shot.height) +
         " pixels differ; first " + first;
}

// ---- the binary in the window ----------------------------------------------------------------

class WindowRun {
 public:
  WindowRun(const XServer& x, const fs::path& dir, const std::vector<std::string>& args)
      : x_(x), dir_(dir) {
    int out[2];
    if (pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      const int err = ::open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      const int nothing = ::open("/dev/null", O_RDONLY);
      dup2(nothing, 0);
      close(out[0]);
      if (chdir(dir.c_str()) != 0) _exit(99);
      std::vector<std::string> env = {"DISPLAY=" + x.name(), "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                      "PATH=/usr/bin:/bin"};
      for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("ASAN_") || entry.starts_with("UBSAN_") ||
            entry.starts_with("LSAN_")) {
          env.push_back(entry);
        }
      }
      std::vector<std::string> argv_storage = {ZELV_BINARY, "--display=window"};
      argv_storage.insert(argv_storage.end(), args.begin(), args.end());
      std::vector<char*> argv, envp;
      for (auto& a : argv_storage) argv.push_back(a.data());
      for (auto& e : env) envp.push_back(e.data());
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      execve(ZELV_BINARY, argv.data(), envp.data());
      _exit(98);
    }
    close(out[1]);
    output_ = out[0];
  }
  ~WindowRun() {
    if (pid_ > 0 && !exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(output_);
  }
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  pid_t pid() const { return pid_; }

  // Reads standard output until the wait step has rung `count` times in all.
  bool wait_for_bells(int count) {
    const auto deadline = Clock::now() + kPatience;
    while (bells() < count && Clock::now() < deadline) {
      struct pollfd wait_for {
        output_, POLLIN, 0
      };
      if (poll(&wait_for, 1, 100) <= 0) continue;
      char chunk[4096];
      const ssize_t got = read(output_, chunk, sizeof chunk);
      if (got <= 0) break;
      output_text_.append(chunk, static_cast<std::size_t>(got));
    }
    return bells() >= count;
  }

  std::optional<int> wait_for_exit(std::chrono::milliseconds patience = kPatience) {
    const auto deadline = Clock::now() + patience;
    while (!exit_code_ && Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(10ms);
      }
    }
    return exit_code_;
  }

  // The run's window once it is on the screen; 0 when none comes.
  unsigned long window() {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      const std::string found =
          x_.run("xdotool search --onlyvisible --pid " + std::to_string(pid_));
      if (const unsigned long id = std::strtoul(found.c_str(), nullptr, 10); id != 0) return id;
      if (wait_for_exit(0ms)) break;
      std::this_thread::sleep_for(20ms);
    }
    return 0;
  }

  std::string errors() const {
    std::ifstream in(dir_ / "stderr.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  int bells() const {
    int count = 0;
    for (std::size_t at = output_text_.find("\a\n"); at != std::string::npos;
         at = output_text_.find("\a\n", at + 1)) {
      ++count;
    }
    return count;
  }

  const XServer& x_;
  fs::path dir_;
  pid_t pid_ = -1;
  int output_ = -1;
  std::string output_text_;
  std::optional<int> exit_code_;
};

struct Geometry {
  int width = 0;
  int height = 0;
};

Geometry window_size(const XServer& x, unsigned long window) {
  std::istringstream lines(x.run("xdotool getwindowgeometry --shell " + std::to_string(window)));
  Geometry size;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("WIDTH=")) size.width = std::stoi(line.substr(6));
    if (line.starts_with("HEIGHT=")) size.height = std::stoi(line.substr(7));
  }
  return size;
}

std::string window_title(const XServer& x, unsigned long window) {
  return x.run("xprop -id " + std::to_string(window) + " _NET_WM_NAME");
}

void press(const XServer& x, unsigned long window, const std::string& keys) {
  x.must_run("xdotool windowfocus --sync " + std::to_string(window));
  x.must_run("xdotool key --delay 0 " + keys);
}

// Screenshots until the window shows `snapshot` at `scale` from (left, top); the last
// difference when it never does. The snapshot itself may still be on its way.
std::string wait_until_shown(const XServer& x, unsigned long window, const fs::path& snapshot,
                             int scale, int left, int top, const fs::path& dir) {
  std::string last;
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    const Image screen = read_snapshot(snapshot);
    last = screen.width == 0 ? "no snapshot " + snapshot.string()
                             : differences(screenshot(x, window, dir), screen, scale, left, top);
    if (last.empty()) return last;
    std::this_thread::sleep_for(50ms);
  }
  return last;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    testing::write_file(dir_ / "A.SC5", samples::screen5_colour_bars());
    testing::write_file(dir_ / "A.PL5", samples::screen5_bars_palette_file());
    testing::write_file(dir_ / "B.SC7", samples::screen7_test_card());
    testing::write_file(dir_ / "C.SC8", samples::screen8_gradient());
    testing::write_file(dir_ / "D.SC8", samples::screen8_gradient());
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path snapshot(int number, const std::string& name) const {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%04d-", number);
    return dir_ / "snaps" / (prefix + name + ".png");
  }

  fs::path dir_;
};

// ---- the cases -------------------------------------------------------------------------------

TEST_F(WindowTest, ShowsTheSnapshotScaledUpAndGoesOnAfterAKey) {
  START_X(x, 1600, 1000);
  WindowRun run(x, dir_, {"--snapshot=snaps", "/k", "A.SC5", "B.SC7"});
  ASSERT_TRUE(run.wait_for_bells(1)) << run.errors();
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  EXPECT_NE(window_title(x, window).find("\"ZELV - A.SC5\""), std::string::npos)
      << window_title(x, window);
  EXPECT_EQ(wait_until_shown(x, window, snapshot(1, "A.SC5"), 2, 0, 0, dir_), "");

  // Waiting for a key: the next file does not come on its own.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(fs::exists(snapshot(2, "B.SC7")));
  press(x, window, "x");
  ASSERT_TRUE(run.wait_for_bells(2)) << run.errors();
  EXPECT_NE(window_title(x, window).find("\"ZELV - B.SC7\""), std::string::npos)
      << window_title(x, window);
  EXPECT_EQ(wait_until_shown(x, window, snapshot(2, "B.SC7"), 2, 0, 0, dir_), "");

  press(x, window, "x");  // the wait step
  press(x, window, "x");  // the last picture's stay
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

struct ScaleCase {
  int desktop_width, desktop_height;
  int scale;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
  *out << c.desktop_width << "x" << c.desktop_height << " desktop, scale " << c.scale;
}

class WindowScale : public WindowTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(WindowScale, OpensAtTheLargestWholeScaleThatFits) {
  const ScaleCase c = GetParam();
  START_X(x, c.desktop_width, c.desktop_height);
  WindowRun run(x, dir_, {"--snapshot=snaps", "B.SC7"});
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  const Geometry size = window_size(x, window);
  EXPECT_EQ(size.width, 640 * c.scale);
  EXPECT_EQ(size.height, 400 * c.scale);
  EXPECT_EQ(wait_until_shown(x, window, snapshot(1, "B.SC7"), c.scale, 0, 0, dir_), "");
  press(x, window, "x");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowScale,
                         ::testing::Values(ScaleCase{1920, 1200, 3}, ScaleCase{1600, 1000, 2},
                                           ScaleCase{1279, 1200, 1}));

TEST_F(WindowTest, KeepsSixteenToTenWithBlackBarsWhenResized) {
  START_X(x, 1600, 1200);
  WindowRun run(x, dir_, {"--snapshot=snaps", "B.SC7"});
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  ASSERT_EQ(wait_until_shown(x, window, snapshot(1, "B.SC7"), 2, 0, 0, dir_), "");
  const std::string id = std::to_string(window);

  // Wider than 16:10: bars left and right; taller: bars above and below.
  x.must_run("xdotool windowsize --sync " + id + " 1600 800");
  EXPECT_EQ(wait_until_shown(x, window, snapshot(1, "B.SC7"), 2, 160, 0, dir_), "");
  x.must_run("xdotool windowsize --sync " + id + " 1280 1000");
  EXPECT_EQ(wait_until_shown(x, window, snapshot(1, "B.SC7"), 2, 0, 100, dir_), "");

  // A scale that is no whole number: 1000 wide gives 625 high, 37 or 38 rows of bar above.
  // Every screen pixel is then 1.5625 window pixels; its centre must show its own colour.
  x.must_run("xdotool windowsize --sync " + id + " 1000 700");
  const Image screen = read_snapshot(snapshot(1, "B.SC7"));
  std::string last;
  for (const auto deadline = Clock::now() + kPatience; Clock::now() < deadline;) {
    const Image shot = screenshot(x, window, dir_);
    ASSERT_EQ(shot.width, 1000);
    ASSERT_EQ(shot.height, 700);
    for (const int top : {37, 38}) {
      last.clear();
      for (int sy = 0; sy < 400 && last.empty(); ++sy) {
        for (int sx = 0; sx < 640 && last.empty(); ++sx) {
          const int wx = (2 * sx + 1) * 1000 / 1280;
          const int wy = top + (2 * sy + 1) * 625 / 800;
          if (!std::equal(screen.at(sx, sy), screen.at(sx, sy) + 3, shot.at(wx, wy))) {
            last = "screen pixel (" + std::to_string(sx) + "," + std::to_string(sy) + ") shows " +
                   colour_text(shot.at(wx, wy)) + ", expected " + colour_text(screen.at(sx, sy)) +
                   " (bar of " + std::to_string(top) + ")";
          }
        }
      }
      for (int wy = 0; wy < top - 1 && last.empty(); ++wy) {
        for (int wx = 0; wx < 1000 && last.empty(); ++wx) {
          if (colour_text(shot.at(wx, wy)) != "0,0,0" ||
              colour_text(shot.at(wx, 699 - wy)) != "0,0,0")
            last = "bar not black at row " + std::to_string(wy);
        }
      }
      if (last.empty()) break;
    }
    if (last.empty()) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(last, "");
  press(x, window, "x");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

TEST_F(WindowTest, SpaceCutsAPictureShort) {
  START_X(x, 1600, 1000);
  WindowRun run(x, dir_, {"--snapshot=snaps", "/k", "A.SC5", "C.SC8", "D.SC8"});
  ASSERT_TRUE(run.wait_for_bells(1)) << run.errors();
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  x.must_run("xdotool windowfocus --sync " + std::to_string(window));
  // Two spaces typed ahead while the program is busy: the wait step takes the first, the next
  // picture sees the second at its first key poll.
  kill(run.pid(), SIGSTOP);
  x.must_run("xdotool key --delay 0 space space");
  std::this_thread::sleep_for(200ms);
  kill(run.pid(), SIGCONT);
  ASSERT_TRUE(run.wait_for_bells(2)) << run.errors();
  press(x, window, "x");
  ASSERT_TRUE(run.wait_for_bells(3)) << run.errors();

  // Below the path line the cut picture is empty, the same picture drawn whole is not.
  auto drawn_below_text = [](const fs::path& path) {
    const testing::DecodedPng png = testing::read_png(path);
    EXPECT_TRUE(png.ok) << path;
    long drawn = 0;
    for (std::size_t i = 40 * 640; i < png.indices.size(); ++i) drawn += png.indices[i] != 0;
    return drawn;
  };
  EXPECT_EQ(drawn_below_text(snapshot(2, "C.SC8")), 0);
  EXPECT_GT(drawn_below_text(snapshot(3, "D.SC8")), 100000);
  EXPECT_EQ(wait_until_shown(x, window, snapshot(3, "D.SC8"), 2, 0, 0, dir_), "");
  press(x, window, "x");
  press(x, window, "x");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

enum class Close { request, destroy, ctrl_c };

struct CloseCase {
  const char* name;
  Close how;
  int exit_code_at_the_end;  // with nothing left to show, only a break is a break
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

void close_window(const XServer& x, unsigned long window, Close how) {
  switch (how) {
    case Close::request:
      send_close_request(x, window);
      break;
    case Close::destroy:
      x.must_run("xdotool windowclose " + std::to_string(window));
      break;
    case Close::ctrl_c:
      press(x, window, "ctrl+c");
      break;
  }
}

class WindowClose : public WindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WindowClose, WhilePicturesRemainEndsTheRunAsABreak) {
  START_X(x, 1600, 1000);
  WindowRun run(x, dir_, {"--snapshot=snaps", "/k", "A.SC5", "B.SC7"});
  ASSERT_TRUE(run.wait_for_bells(1)) << run.errors();
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  close_window(x, window, GetParam().how);
  EXPECT_EQ(run.wait_for_exit(), 130) << run.errors();
  EXPECT_FALSE(fs::exists(snapshot(2, "B.SC7")));
}

TEST_P(WindowClose, AfterTheLastFileEndsTheRun) {
  START_X(x, 1600, 1000);
  WindowRun run(x, dir_, {"--snapshot=snaps", "A.SC5"});
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  ASSERT_EQ(wait_until_shown(x, window, snapshot(1, "A.SC5"), 2, 0, 0, dir_), "");
  close_window(x, window, GetParam().how);
  EXPECT_EQ(run.wait_for_exit(), GetParam().exit_code_at_the_end) << run.errors();
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowClose,
                         ::testing::Values(CloseCase{"CloseRequest", Close::request, 0},
                                           CloseCase{"ForcedDestroy", Close::destroy, 0},
                                           CloseCase{"CtrlC", Close::ctrl_c, 130}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, LastPictureStaysUntilAKey) {
  START_X(x, 1600, 1000);
  WindowRun run(x, dir_, {"--snapshot=snaps", "A.SC5"});
  const unsigned long window = run.window();
  ASSERT_NE(window, 0u) << run.errors();
  ASSERT_EQ(wait_until_shown(x, window, snapshot(1, "A.SC5"), 2, 0, 0, dir_), "");
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(run.wait_for_exit(0ms).has_value()) << "ended without a key";
  EXPECT_EQ(wait_until_shown(x, window, snapshot(1, "A.SC5"), 2, 0, 0, dir_), "");
  press(x, window, "Shift_L");  // a modifier alone is no key press
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(run.wait_for_exit(0ms).has_value()) << "a lone Shift ended the run";
  press(x, window, "Return");
  EXPECT_EQ(run.wait_for_exit(), 0) << run.errors();
}

TEST_F(WindowTest, WindowModeWithoutADesktopIsAClearError) {
  START_X(x, 1600, 1000);
  struct Case {
    std::string display;  // "" leaves DISPLAY unset
    std::string choice;
    int exit_code;
  };
  for (const Case& c : {Case{"", "--display=window", 1}, Case{":4242", "--display=window", 1},
                        Case{"", "--display=auto", 0}, Case{x.name(), "--display=none", 0}}) {
    SCOPED_TRACE(c.display + " " + c.choice);
    testing::RunSetup setup;
    setup.cwd = dir_;
    setup.no_input = true;
    if (!c.display.empty()) setup.env.push_back("DISPLAY=" + c.display);
    const testing::RunResult result = testing::run_zelv({c.choice, "A.SC5"}, setup);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    if (c.exit_code == 1) {
      EXPECT_NE(result.err.find("window"), std::string::npos) << result.err;
    } else {
      EXPECT_NE(result.out.find("A.SC5"), std::string::npos) << result.out;
    }
  }
}

// ---- the front end in this process -----------------------------------------------------------

// Sets an environment variable for one scope, or removes it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowFrontEnd, AvailableOnlyWithARealDesktop) {
  START_X(x, 1600, 1000);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  {
    ScopedEnv display("DISPLAY", nullptr);
    EXPECT_FALSE(hosts::window_available());
  }
  {
    ScopedEnv display("DISPLAY", x.name().c_str());
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    EXPECT_FALSE(hosts::window_available());
    std::string error;
    EXPECT_EQ(hosts::make_window_front_end(error), nullptr);
    EXPECT_NE(error.find("dummy"), std::string::npos) << error;
  }
  {
    ScopedEnv display("DISPLAY", ":4242");
    EXPECT_FALSE(hosts::window_available());
    std::string error;
    EXPECT_EQ(hosts::make_window_front_end(error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  ScopedEnv display("DISPLAY", x.name().c_str());
  EXPECT_TRUE(hosts::window_available());
  std::string error;
  EXPECT_NE(hosts::make_window_front_end(error), nullptr) << error;
}

TEST(WindowFrontEnd, KeysArriveAsAPc98KeyboardSendsThem) {
  START_X(x, 1600, 1000);
  ScopedEnv display("DISPLAY", x.name().c_str());
  std::string error;
  auto front_end = hosts::make_window_front_end(error);
  ASSERT_NE(front_end, nullptr) << error;
  screen::ScreenModel screen;
  front_end->picture_complete(screen);
  unsigned long window = 0;
  for (const auto deadline = Clock::now() + kPatience; window == 0 && Clock::now() < deadline;) {
    window = std::strtoul(
        x.run("xdotool search --onlyvisible --pid " + std::to_string(getpid())).c_str(), nullptr,
        10);
    front_end->key_waiting(screen);
  }
  ASSERT_NE(window, 0u);
  x.must_run("xdotool windowfocus --sync " + std::to_string(window));

  struct Case {
    const char* keys;
    std::vector<std::uint8_t> codes;
  };
  const Case cases[] = {
      {"space", {0x20}},
      {"Return", {0x0D}},
      {"KP_Enter", {0x0D}},
      {"Escape", {0x1B}},
      {"BackSpace", {0x08}},
      {"Tab", {0x09}},
      {"a", {0x61}},
      {"shift+a", {0x41}},
      {"1", {0x31}},
      {"slash", {0x2F}},
      {"ctrl+a", {0x01}},
      {"Shift_L a", {0x61}},
      {"x y z", {'x', 'y', 'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    x.must_run(std::string("xdotool key --delay 0 ") + c.keys);
    for (const std::uint8_t code : c.codes) EXPECT_EQ(front_end->read_key(screen), code);
    // Nothing more: a key gives its character once, not once as a key and once as text.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(front_end->key_waiting(screen));
  }
}

}  // namespace
}  // namespace zelv

// The window as a person sees it, on a private Xvfb: from the start of the process to its first
// picture complete on the screen, and from a key to the picture it brings. A picture counts as
// shown when the window's pixels are those it shows once settled. BM_FirstPictureFeh measures feh
// the same way when it is installed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"

// libXtst's header is not installed with the library: the one call used.
extern "C" int XTestFakeKeyEvent(Display*, unsigned int, int, unsigned long);

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_strings(extra_env);
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env_strings.emplace_back(*e);
  }
  std::vector<char*> env;
  for (auto& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

class Desktop {
 public:
  Desktop() {
    int ready[2];
    if (pipe(ready) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string fd = std::to_string(ready[1]);
    std::vector<std::string> args = {"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                     "1920x1200x24", "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) server_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    std::string number;
    char c;
    struct pollfd p {
      ready[0], POLLIN, 0
    };
    while (poll(&p, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) return;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  }
  ~Desktop() {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (server_ > 0) stop(server_);
  }
  bool ok() const { return display_ != nullptr; }
  std::string env() const { return "DISPLAY=" + name_; }

  // The next top-level window mapped.
  Window wait_for_map() {
    const auto until = Clock::now() + 10s;
    while (Clock::now() < until) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MapNotify) return event.xmap.window;
      }
      struct pollfd p {
        ConnectionNumber(display_), POLLIN, 0
      };
      poll(&p, 1, 5);
    }
    return 0;
  }

  // Three columns of the window, top to bottom: each line of the screen crosses them, so a
  // picture not yet complete differs; a few hundred pixels keep the look cheap.
  std::vector<char> pixels(Window window) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display_, window, &a) == 0) return {};
    std::vector<char> out;
    for (const int x : {a.width / 4, a.width / 2, 3 * a.width / 4}) {
      XImage* image = XGetImage(display_, window, x, 0, 1, a.height, AllPlanes, ZPixmap);
      if (image == nullptr) return {};
      for (int y = 0; y < a.height; ++y) {
        const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, y));
        out.insert(out.end(), reinterpret_cast<const char*>(&pixel),
                   reinterpret_cast<const char*>(&pixel) + sizeof pixel);
      }
      XDestroyImage(image);
    }
    return out;
  }

  // Time until the window shows `picture`; nullopt past the patience.
  std::optional<Clock::time_point> shown(Window window, const std::vector<char>& picture) {
    const auto until = Clock::now() + 10s;
    while (Clock::now() < until) {
      if (pixels(window) == picture) return Clock::now();
    }
    return std::nullopt;
  }

  std::vector<char> settled(Window window) {
    std::this_thread::sleep_for(600ms);
    return pixels(window);
  }

  void key(KeySym sym) {
    const unsigned code = XKeysymToKeycode(display_, sym);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    XFlush(display_);
  }
  void focus(Window window) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

 private:
  pid_t server_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

Desktop& desktop() {
  static Desktop d;
  return d;
}

std::string picture_file(const char* name, const zelv::samples::Bytes& bytes) {
  return zelv::bench::write_sample(name, bytes);
}

// Process start to the first picture complete in its window.
void first_picture(benchmark::State& state, const std::vector<std::string>& command) {
  Desktop& x = desktop();
  if (!x.ok()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  std::vector<char> picture;
  {
    const pid_t pid = spawn(command, {x.env()});
    const Window window = x.wait_for_map();
    picture = x.settled(window);
    stop(pid);
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    const pid_t pid = spawn(command, {x.env()});
    const Window window = x.wait_for_map();
    const auto seen = window != 0 ? x.shown(window, picture) : std::nullopt;
    stop(pid);
    if (!seen) {
      state.SkipWithError("the picture never came");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(*seen - start).count());
  }
}

const std::string& photo() {
  static const std::string path = picture_file("PHOTO.SC8", zelv::samples::screen8_photo(2));
  return path;
}

void BM_FirstPictureZelv(benchmark::State& state) {
  first_picture(state, {ZELV_BINARY, "--display=window", photo()});
}
BENCHMARK(BM_FirstPictureZelv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_FirstPictureFeh(benchmark::State& state) {
  if (system("command -v feh >/dev/null 2>&1") != 0) {
    state.SkipWithError("feh is not installed");
    return;
  }
  // The same picture at the window's size, as zelv's export of the screen shows it.
  const std::string png = (zelv::bench::scratch_dir() / "photo.png").string();
  const std::string make = std::string(ZELV_BINARY) +
                           " --display=none --snapshot=" + zelv::bench::scratch_dir().string() +
                           "/snaps " + photo() + " >/dev/null && cp " +
                           zelv::bench::scratch_dir().string() + "/snaps/0001-PHOTO.SC8.png " + png;
  if (system(make.c_str()) != 0) {
    state.SkipWithError("no snapshot to show");
    return;
  }
  first_picture(state, {"feh", "--geometry", "1280x800", "--zoom", "200", png});
}
BENCHMARK(BM_FirstPictureFeh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// A key at the /k wait to the picture it brings complete in the window: back and forth between
// two pictures, each shown again from the start.
void BM_KeyToPicture(benchmark::State& state) {
  Desktop& x = desktop();
  if (!x.ok()) {
    state.SkipWithError("no Xvfb");
    return;
  }
  const std::string a = picture_file("A.SC8", zelv::samples::screen8_photo(3));
  const std::string b = picture_file("B.SCC", zelv::samples::screen12_photo(4));
  const pid_t pid = spawn({ZELV_BINARY, "--display=window", "/k", a, b}, {x.env()});
  const Window window = x.wait_for_map();
  x.focus(window);
  const auto first = x.settled(window);
  x.key(XK_Right);
  const auto second = x.settled(window);
  bool back = true;
  for (auto _ : state) {
    const auto start = Clock::now();
    x.key(back ? XK_Left : XK_Right);
    const auto seen = x.shown(window, back ? first : second);
    if (!seen) {
      state.SkipWithError("the picture never came");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*seen - start).count());
    back = !back;
    std::this_thread::sleep_for(30ms);
  }
  stop(pid);
}
BENCHMARK(BM_KeyToPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

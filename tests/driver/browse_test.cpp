// Walking the entries of a run with the keys at its waits, through a scripted front end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "driver/run.hpp"
#include "driver/switches.hpp"
#include "driver/tree_walk.hpp"
#include "sample_dumps.hpp"
#include "support/run_binary.hpp"
#include "support/scripted_front_end.hpp"

namespace zelv {
namespace {

namespace fs = std::filesystem;
using screen::Key;
using screen::KeyAction;
using Names = std::vector<std::string>;

constexpr Key kNext{KeyAction::next, ' '};
constexpr Key kPrevious{KeyAction::previous, 0x7F};
constexpr Key kFirst{KeyAction::first, 0x1B};
constexpr Key kLast{KeyAction::last, 0x1B};
constexpr Key kQuit{KeyAction::quit, 'q'};
constexpr Key kOther{KeyAction::other, 'x'};

struct Browsed {
  Names shown;
  int exit_code = -1;
  int waits = 0;
  int holds = 0;
  bool held_every = false;
  std::vector<std::string> positions;
  std::vector<screen::ScreenModel> screens;
};

class Browse : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Files that are no dumps: nothing is drawn, each still has its wait.
  void no_dumps(const Names& names) {
    for (const std::string& name : names) testing::write_file(dir_ / name, {'n', 'o'});
  }

  Browsed browse(std::vector<std::string> args, std::deque<Key> keys, bool keeps_last = false,
                 bool holds = false) {
    for (std::string& arg : args) {
      if (!arg.starts_with("/") && !arg.starts_with("-")) arg = (dir_ / arg).string();
    }
    const auto parsed =
        driver::parse_arguments(args, [](const std::string& p) { return fs::exists(p); });
    EXPECT_EQ(parsed.outcome, driver::ArgumentsOutcome::run);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    screen::Console console(nullptr, false, quiet, quiet);
    testing::BrowsingFrontEnd front_end(std::move(keys), keeps_last, holds);
    Browsed browsed;
    {
      const auto run = driver::Run::start(parsed.options, console, front_end, nullptr);
      browsed.exit_code = run->show_all();
    }
    std::fclose(quiet);
    for (const std::string& path : front_end.shown()) {
      browsed.shown.push_back(fs::path(path).lexically_relative(dir_).string());
    }
    browsed.waits = front_end.waits();
    browsed.holds = front_end.holds();
    browsed.held_every = front_end.held_every();
    browsed.positions = front_end.positions();
    browsed.screens = front_end.screens();
    return browsed;
  }

  fs::path dir_;
};

struct WalkCase {
  const char* what;
  std::deque<Key> keys;
  bool keeps_last;
  Names shown;
};

class Walks : public Browse, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walks, EachKeyMovesOnce) {
  no_dumps({"A.SC8", "B.SC8", "C.SC8", "D.SC8"});
  const WalkCase& c = GetParam();
  const Names args = c.keeps_last ? Names{"A.SC8", "B.SC8", "C.SC8", "D.SC8"}
                                  : Names{"/k", "A.SC8", "B.SC8", "C.SC8", "D.SC8"};
  const Browsed b = browse(args, c.keys, c.keeps_last);
  EXPECT_EQ(b.shown, c.shown);
  // Not pictures: as after the last file, whichever way the run ended.
  EXPECT_EQ(b.exit_code, 2);
}

const Names kInOrder = {"A.SC8", "B.SC8", "C.SC8", "D.SC8"};

INSTANTIATE_TEST_SUITE_P(
    Keys, Walks,
    ::testing::Values(
        WalkCase{"no keys at all", {}, false, kInOrder},
        WalkCase{"any other key goes on", {kOther, kNext, kOther, kOther}, false, kInOrder},
        WalkCase{"back shows the previous from the start",
                 {kNext, kNext, kPrevious},
                 false,
                 {"A.SC8", "B.SC8", "C.SC8", "B.SC8", "C.SC8", "D.SC8"}},
        WalkCase{"back at the first stays on it",
                 {kPrevious, kFirst, kPrevious, kNext},
                 false,
                 kInOrder},
        WalkCase{
            "last and first", {kLast, kFirst, kLast}, false, {"A.SC8", "D.SC8", "A.SC8", "D.SC8"}},
        WalkCase{"last at the last stays",
                 {kLast, kLast, kPrevious},
                 false,
                 {"A.SC8", "D.SC8", "C.SC8", "D.SC8"}},
        WalkCase{"quit ends the run", {kNext, kQuit}, false, {"A.SC8", "B.SC8"}},
        WalkCase{"the host's last wait goes back",
                 {kPrevious, kPrevious, kNext, kNext, kNext},
                 true,
                 {"A.SC8", "B.SC8", "C.SC8", "D.SC8", "C.SC8", "B.SC8", "C.SC8", "D.SC8"}},
        WalkCase{"the host's last wait to the first",
                 {kFirst},
                 true,
                 {"A.SC8", "B.SC8", "C.SC8", "D.SC8", "A.SC8"}},
        WalkCase{"quit at the host's wait",
                 {kPrevious, kQuit},
                 true,
                 {"A.SC8", "B.SC8", "C.SC8", "D.SC8", "C.SC8"}},
        WalkCase{"any key ends the host's last wait", {kOther, kPrevious}, true, kInOrder}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// A host that holds every picture, without /k or a slideshow: each picture waits for its key;
// next at the last and back at the first stay there, and only quit or the host's end end it.
class WaitingWalks : public Browse, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WaitingWalks, EveryPictureWaitsForItsKey) {
  no_dumps({"A.SC8", "B.SC8", "C.SC8", "D.SC8"});
  const WalkCase& c = GetParam();
  const Browsed b = browse(kInOrder, c.keys, false, true);
  EXPECT_TRUE(b.held_every);
  EXPECT_EQ(b.shown, c.shown);
  EXPECT_EQ(b.waits, b.holds) << "every wait is the host's";
  EXPECT_EQ(b.exit_code, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WaitingWalks,
    ::testing::Values(WalkCase{"no key ends at the first", {}, true, {"A.SC8"}},
                      WalkCase{"any key goes on", {kOther, kNext, kOther, kQuit}, true, kInOrder},
                      WalkCase{"next at the last stays there",
                               {kLast, kNext, kNext, kPrevious, kQuit},
                               true,
                               {"A.SC8", "D.SC8", "C.SC8"}},
                      WalkCase{"back at the first stays there",
                               {kPrevious, kFirst, kNext, kQuit},
                               true,
                               {"A.SC8", "B.SC8"}},
                      WalkCase{"quit at once", {kQuit}, true, {"A.SC8"}}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// With /k or a slideshow the walk is theirs; a host that shows nothing goes straight through.
TEST_F(Browse, OnlyAHostThatHoldsWithoutKOrDelayWaitsAtEveryPicture) {
  no_dumps({"A.SC8", "B.SC8"});
  EXPECT_FALSE(browse({"/k", "A.SC8", "B.SC8"}, {kNext, kNext}, false, true).held_every);
  EXPECT_FALSE(browse({"--delay=0.01", "A.SC8", "B.SC8"}, {}, false, true).held_every);
  const Browsed through = browse({"A.SC8", "B.SC8"}, {});
  EXPECT_EQ(through.shown, (Names{"A.SC8", "B.SC8"}));
  EXPECT_EQ(through.waits, 0);
}

// The host hears where the walk stands at each wait: the position among every entry of the run,
// the name, and what the picture is where one was drawn.
TEST_F(Browse, TheWaitTellsThePositionAndThePicture) {
  testing::write_file(dir_ / "A.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "B.SC8", samples::screen8_gradient());
  no_dumps({"C.SC8"});
  const Browsed b =
      browse({"A.SC5", "NONE.SC5", "B.SC8", "C.SC8"}, {kNext, kNext, kFirst, kQuit}, false, true);
  EXPECT_EQ(b.positions, (Names{"[1/3] A.SC5 \u2014 SCREEN 5 256\u00d7212",
                                "[2/3] B.SC8 \u2014 SCREEN 8 256\u00d7212", "[3/3] C.SC8",
                                "[1/3] A.SC5 \u2014 SCREEN 5 256\u00d7212"}));
}

TEST_F(Browse, QuitKeepsTheStatusOfTheFilesShown) {
  testing::write_file(dir_ / "A.SC8", samples::screen8_gradient());
  no_dumps({"B.SC8"});
  EXPECT_EQ(browse({"/k", "A.SC8", "B.SC8"}, {kQuit}).exit_code, 0);
  EXPECT_EQ(browse({"/k", "B.SC8", "A.SC8"}, {kQuit}).exit_code, 2);
}

// The entries of all arguments are one walk; an argument that matches nothing says so once,
// where the walk first comes to it.
TEST_F(Browse, EveryArgumentIsOneWalk) {
  no_dumps({"A.SC8", "B.SC8"});
  const Browsed b = browse({"/k", "A.SC8", "NONE.SC8", "B.SC8"}, {kNext, kFirst, kLast});
  EXPECT_EQ(b.shown, (Names{"A.SC8", "B.SC8", "A.SC8", "B.SC8"}));
}

// A window keeps the screen with its messages until a key even when nothing matched; keys that
// move have nowhere to go.
TEST_F(Browse, NothingToShowStillHoldsTheScreen) {
  const Browsed b = browse({"NONE.SC8"}, {kPrevious, kNext}, true);
  EXPECT_TRUE(b.shown.empty());
  EXPECT_EQ(b.holds, 1);
  EXPECT_EQ(b.exit_code, 2);
}

// Shown again from the start: palette, load and drawing, so the same screen as the first time.
TEST_F(Browse, GoingBackDrawsThePictureAgain) {
  testing::write_file(dir_ / "A.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "B.SC8", samples::screen8_gradient());
  const Browsed b = browse({"/k", "A.SC5", "B.SC8"}, {kNext, kPrevious, kNext, kNext});
  ASSERT_EQ(b.shown, (Names{"A.SC5", "B.SC8", "A.SC5", "B.SC8"}));
  ASSERT_EQ(b.screens.size(), 4u);
  EXPECT_TRUE(b.screens[0].pixels == b.screens[2].pixels);
  EXPECT_TRUE(b.screens[0].palette == b.screens[2].palette);
  EXPECT_TRUE(b.screens[1].pixels == b.screens[3].pixels);
}

// A file gone since the walk listed it: the usual messages when the walk comes back to it.
TEST_F(Browse, AFileDeletedSinceListedFailsAndTheRunGoesOn) {
  testing::write_file(dir_ / "A.SC8", samples::screen8_gradient());
  no_dumps({"B.SC8"});
  struct Deleting : testing::BrowsingFrontEnd {
    using BrowsingFrontEnd::BrowsingFrontEnd;
    fs::path doomed;
    void nothing_drawn(const screen::ScreenModel& s) override {
      fs::remove(doomed);
      BrowsingFrontEnd::nothing_drawn(s);
    }
  };
  const auto parsed =
      driver::parse_arguments(Names{"/k", (dir_ / "A.SC8").string(), (dir_ / "B.SC8").string()},
                              [](const std::string& p) { return fs::exists(p); });
  std::FILE* quiet = std::fopen("/dev/null", "w");
  screen::Console console(nullptr, false, quiet, quiet);
  Deleting front_end({kNext, kPrevious, kNext, kNext}, false);
  front_end.doomed = dir_ / "A.SC8";
  int exit_code = 0;
  {
    const auto run = driver::Run::start(parsed.options, console, front_end, nullptr);
    exit_code = run->show_all();
  }
  std::fclose(quiet);
  EXPECT_EQ(front_end.shown().size(), 4u);
  EXPECT_EQ(front_end.screens().size(), 1u) << "A drawn once, then gone";
  EXPECT_EQ(exit_code, 2);
}

// A key during the slideshow's wait acts at once; without one the next picture follows.
TEST_F(Browse, ASlideshowWaitsAndTakesKeys) {
  testing::write_file(dir_ / "A.SC8", samples::screen8_gradient());
  testing::write_file(dir_ / "B.SC8", samples::screen8_gradient());
  const auto start = std::chrono::steady_clock::now();
  const Browsed plain = browse({"--delay=0.05", "A.SC8", "B.SC8"}, {});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(plain.shown, (Names{"A.SC8", "B.SC8"}));
  const Browsed back = browse({"--delay=30", "A.SC8", "B.SC8"}, {kNext, kPrevious, kQuit});
  EXPECT_EQ(back.shown, (Names{"A.SC8", "B.SC8", "A.SC8"}));
}

// With /k as well the key wait wins: no slideshow wait before it.
TEST_F(Browse, TheKeyWaitWinsOverTheSlideshow) {
  testing::write_file(dir_ / "A.SC8", samples::screen8_gradient());
  const auto start = std::chrono::steady_clock::now();
  const Browsed b = browse({"--delay=30", "/k", "A.SC8"}, {kNext});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(b.waits, 1);
}

// ---- --recursive -------------------------------------------------------------------------------

Names walked(const fs::path& dir, const std::string& prefix) {
  Names paths;
  for (const driver::Entry& e : driver::walk_tree(prefix).entries) {
    paths.push_back(fs::path(e.shown_prefix + e.name).lexically_relative(dir).string());
    EXPECT_EQ(fs::path(e.host_prefix + e.name).lexically_normal(),
              fs::path(e.shown_prefix + e.name).lexically_normal());
  }
  return paths;
}

TEST_F(Browse, ARecursiveWalkGoesInPathOrderAndFollowsNoLink) {
  for (const char* d : {"t/b", "t/a/c", "t/.hidden", "elsewhere"}) fs::create_directories(dir_ / d);
  for (const char* f : {"t/Z.SC8", "t/A.SC8", "t/b/X.SC5", "t/a/Y.SC8", "t/a/c/W.SC7",
                        "t/.hidden/H.SC8", "elsewhere/E.SC8"}) {
    testing::write_file(dir_ / f, {'x'});
  }
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "t/link");
  fs::create_directory_symlink(dir_ / "t", dir_ / "t/a/loop");
  fs::create_symlink(dir_ / "t/A.SC8", dir_ / "t/a/L.SC8");  // a link to a file is a file
  EXPECT_EQ(walked(dir_, (dir_ / "t").string() + "/"),
            (Names{"t/A.SC8", "t/Z.SC8", "t/a/L.SC8", "t/a/Y.SC8", "t/a/c/W.SC7", "t/b/X.SC5"}));
}

TEST_F(Browse, ARecursiveWalkIsCutAtItsDepth) {
  fs::path deep = dir_ / "d";
  for (int level = 0; level <= driver::kMaxTreeDepth + 1; ++level) {
    fs::create_directories(deep);
    testing::write_file(deep / "P.SC8", {'x'});
    deep /= "n";
  }
  const auto tree = driver::walk_tree((dir_ / "d").string() + "/");
  EXPECT_EQ(tree.entries.size(), static_cast<std::size_t>(driver::kMaxTreeDepth + 1));
  ASSERT_EQ(tree.too_deep.size(), 1u);
  std::string cut = (dir_ / "d").string() + "/";
  for (int level = 0; level <= driver::kMaxTreeDepth; ++level) cut += "n/";
  EXPECT_EQ(tree.too_deep[0], cut);
}

// Linear: 100,000 files in 100 directories, each directory's files in order, then those below.
TEST_F(Browse, ARecursiveWalkOfAHundredThousandFiles) {
  const fs::path top = dir_ / "many";
  for (int d = 0; d < 100; ++d) {
    char sub[16];
    std::snprintf(sub, sizeof sub, "d%02d", d);
    fs::create_directories(top / sub);
    for (int f = 0; f < 1000; ++f) {
      char name[16];
      std::snprintf(name, sizeof name, "P%03d.SC8", f);
      const std::string path = (top / sub / name).string();
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      ASSERT_GE(fd, 0) << path;
      ::close(fd);
    }
  }
  const auto tree = driver::walk_tree(top.string() + "/");
  ASSERT_EQ(tree.entries.size(), 100000u);
  EXPECT_TRUE(tree.too_deep.empty());
  EXPECT_EQ(tree.entries.front().shown_prefix + tree.entries.front().name,
            top.string() + "/d00/P000.SC8");
  EXPECT_EQ(tree.entries.back().shown_prefix + tree.entries.back().name,
            top.string() + "/d99/P999.SC8");
  for (std::size_t i = 1; i < tree.entries.size(); ++i) {
    const auto& a = tree.entries[i - 1];
    const auto& b = tree.entries[i];
    if (std::tie(a.shown_prefix, a.name) >= std::tie(b.shown_prefix, b.name)) {
      ADD_FAILURE() << "out of order at " << i;
      break;
    }
  }
}

// Palette files are looked up beside each picture, and the .rgb file written there.
TEST_F(Browse, APictureBelowTakesThePaletteBesideIt) {
  fs::create_directories(dir_ / "t/sub");
  testing::write_file(dir_ / "t/sub/BARS.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "t/sub/BARS.PL5", samples::screen5_bars_palette_file());
  const Browsed below = browse({"--recursive", "/r", "t"}, {});
  // The palette file goes with its picture: no entry of its own.
  EXPECT_EQ(below.shown, (Names{"t/sub/BARS.SC5"}));
  EXPECT_TRUE(fs::exists(dir_ / "t/sub/BARS.rgb"));
  EXPECT_FALSE(fs::exists(dir_ / "t/BARS.rgb"));
  const Browsed direct = browse({"t/sub/BARS.SC5"}, {});
  fs::remove(dir_ / "t/sub/BARS.PL5");
  const Browsed without = browse({"t/sub/BARS.SC5"}, {});
  ASSERT_EQ(below.screens.size(), 1u);
  EXPECT_TRUE(below.screens[0].palette == direct.screens[0].palette);
  EXPECT_FALSE(below.screens[0].palette == without.screens[0].palette);
}

}  // namespace
}  // namespace zelv

// What a hostile setting must not get out of a run: foreign code, a lost or half-written output,
// a name stripped to nothing, a run that one signal cannot end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sample_dumps.hpp"
#include "support/run_binary.hpp"

namespace zelv::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class HardeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(dir_); }
  RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--display=none", "--verbose"});
    RunSetup setup;
    setup.cwd = dir_;
    return run_zelv(args, setup);
  }
  std::set<std::string> names_in(const fs::path& dir) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  fs::path dir_;
};

bool succeeds(const std::string& command) { return std::system(command.c_str()) == 0; }

// Left to be reaped by its Child.
bool has_ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Without /proc the executable's path cannot be read from there: a module planted in the
// working directory's lib/zelv must still never be loaded, whether the program was started by
// an absolute path or by a relative one.
TEST_F(HardeningTest, ModulesAreNeverLoadedFromTheWorkingDirectory) {
  if (!succeeds("unshare -m sh -c 'mount -t tmpfs tmpfs /proc' 2>/dev/null")) {
    GTEST_SKIP() << "no private mount namespace here";
  }
  fs::create_directories(dir_ / "lib/zelv");
  write_file(dir_ / "planted.c", {});
  {
    std::ofstream(dir_ / "planted.c")
        << "#include <fcntl.h>\n#include <unistd.h>\n"
           "__attribute__((constructor)) static void planted(void) {\n"
           "  close(open(\"PLANTED_RAN\", O_CREAT | O_WRONLY, 0600));\n}\n";
  }
  ASSERT_TRUE(succeeds("cc -shared -fPIC -o " + (dir_ / "lib/zelv/zelv-window.so").string() + " " +
                       (dir_ / "planted.c").string()));
  write_file(dir_ / "A.SC8", samples::screen8_gradient());
  const std::string absolute = ZELV_BINARY;
  const std::string relative = fs::relative(absolute, dir_).string();
  for (const std::string& binary : {absolute, relative}) {
    RunSetup setup;
    setup.cwd = dir_;
    setup.env.push_back("DISPLAY=:99");
    const RunResult r = run_command(
        {"/usr/bin/unshare", "-m", "sh", "-c", "mount -t tmpfs tmpfs /proc && exec \"$@\"", "sh",
         binary, "--display=window", "A.SC8"},
        setup);
    EXPECT_EQ(r.exit_code, 1) << binary << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "PLANTED_RAN")) << binary;
    EXPECT_FALSE(r.err.empty());
  }
}

// A picture on a pipe nobody reads blocks its write; one signal, as `timeout` or `kill` sends,
// must end the run at once with the signal's status and no word about the write.
TEST_F(HardeningTest, OneSignalEndsABlockedWrite) {
  write_file(dir_ / "P.SCC", samples::screen12_photo(7));  // a PNG larger than a pipe holds
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    RunSetup setup;
    setup.cwd = dir_;
    Child child = spawn_zelv({"--display=none", "--verbose", "--export=-", "P.SCC"}, setup);
    child.close_input();
    // The pipe full: the program's write is blocked.
    const int capacity = fcntl(child.output(), F_GETPIPE_SZ);
    int queued = 0;
    for (int i = 0; i < 1000 && queued < capacity; ++i) {
      std::this_thread::sleep_for(10ms);
      ioctl(child.output(), FIONREAD, &queued);
    }
    ASSERT_EQ(queued, capacity) << "the write did not block";
    ASSERT_FALSE(has_ended(child.pid()));
    kill(child.pid(), signal_number);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!has_ended(child.pid()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(has_ended(child.pid())) << "one signal " << signal_number << " did not end it";
    EXPECT_EQ(exit_code_of(child.wait()), 128 + signal_number);
    std::string said;
    char chunk[256];
    for (ssize_t got; (got = read(child.error(), chunk, sizeof chunk)) > 0;) {
      said.append(chunk, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(said, "P.SCC\n");
  }
}

// The lines of a run on a terminal nobody reads fill it; the console's write then blocks, and
// one signal must end it as the signal asks, with nothing more written.
TEST_F(HardeningTest, OneSignalEndsAWriteBlockedOnATerminal) {
  for (int i = 0; i < 3000; ++i) {
    std::ofstream(dir_ / (std::string(100, 'N') + std::to_string(i) + ".TXT"));
  }
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    RunSetup setup;
    setup.cwd = dir_;
    setup.terminal = PtySize{};
    Child child = spawn_zelv({"--display=none", "--verbose", "*.TXT"}, setup);
    // Blocked once what the terminal holds has stopped growing for a while.
    int queued = 0;
    for (int i = 0, still = 0, last = -1; i < 1000 && still < 10; ++i) {
      std::this_thread::sleep_for(20ms);
      ioctl(child.output(), FIONREAD, &queued);
      still = queued > 0 && queued == last ? still + 1 : 0;
      last = queued;
    }
    ASSERT_FALSE(has_ended(child.pid())) << "the terminal took every line";
    kill(child.pid(), signal_number);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!has_ended(child.pid()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(has_ended(child.pid())) << "one signal " << signal_number << " did not end it";
    int after = 0;
    ioctl(child.output(), FIONREAD, &after);
    EXPECT_EQ(after, queued) << signal_number;
    EXPECT_EQ(exit_code_of(child.wait()), 128 + signal_number);
  }
}

// Snapshots and exports in one directory: the export of "0001-B.SC8" and snapshot 1 of "B.SC8"
// would share a name; one of them takes "~2" instead of replacing the other.
TEST_F(HardeningTest, SnapshotsAndExportsNeverShareAName) {
  write_file(dir_ / "B.SC8", samples::screen8_gradient());
  write_file(dir_ / "0001-B.SC8", samples::screen8_photo(3));
  const RunResult r = run({"--snapshot=out", "--export=./out/", "B.SC8", "0001-B.SC8"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(names_in(dir_ / "out"), (std::set<std::string>{"0001-B.SC8.png", "0001-B.SC8~2.png",
                                                           "0002-0001-B.SC8.png", "B.SC8.png"}));
}

// Shift-JIS names as long as a name can be: every second byte from 0x80 to 0xBF is part of a
// character, and the cut keeps each pair whole.
TEST_F(HardeningTest, LongShiftJisNamesKeepTheirNames) {
  std::string hiragana;
  for (int i = 0; i < 125; ++i) hiragana += "\x82\xA0";
  std::set<std::string> exports, snapshots;
  std::vector<std::string> args{"--snapshot=snap", "--export=out"};
  std::string snapshot_part;
  for (int i = 0; i < 122; ++i) snapshot_part += "\x82\xA0";
  int number = 0;
  for (const char* first : {"A", "B", "C"}) {
    const std::string name = first + hiragana + ".SC8";
    ASSERT_EQ(name.size(), 255u);
    write_file(dir_ / name, samples::screen8_gradient());
    args.push_back(name);
    exports.insert(first + hiragana + ".png");
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%04d-", ++number);
    snapshots.insert(prefix + std::string(first) + snapshot_part + ".png");
  }
  const RunResult r = run(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(names_in(dir_ / "out"), exports);
  EXPECT_EQ(names_in(dir_ / "snap"), snapshots);
}

// A run ended mid-write by SIGKILL (no handler can run) or by a signal that ends it leaves no
// temporary file behind.
TEST_F(HardeningTest, NoTemporaryFilesLeftWhenARunIsKilled) {
  // Enough pictures that the run is still writing when the signal comes.
  for (int i = 0; i < 200; ++i) {
    const auto picture = samples::collection_picture(i);
    write_file(dir_ / picture.name, picture.bytes);
  }
  std::size_t left = 0;
  for (int signal_number : {SIGKILL, SIGUSR1}) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      fs::remove_all(dir_ / "out");
      RunSetup setup;
      setup.cwd = dir_;
      Child child = spawn_zelv(
          {"--display=none", "--verbose", "--snapshot=out", "--export=out", "*.*"}, setup);
      child.close_input();
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + 12 * attempt));
      kill(child.pid(), signal_number);
      child.wait();
      if (!fs::exists(dir_ / "out")) continue;
      for (const std::string& name : names_in(dir_ / "out")) {
        if (name.starts_with(".zelv-")) ++left;
      }
    }
  }
  EXPECT_EQ(left, 0u);
}

// A process that may open few descriptors still replaces every file of a folder written before,
// and reads every palette file: the writers hold no more than the limit leaves beside the reads'
// reserve (none at 12 and 16, one at 20, four at 32), whatever the disk's pace.
TEST_F(HardeningTest, AFolderIsRewrittenWholeUnderALowDescriptorLimit) {
  fs::create_directories(dir_ / "before");
  fs::create_directories(dir_ / "after");
  for (int i = 0; i < 200; ++i) {
    auto picture = samples::collection_picture(i);
    write_file(dir_ / "before" / picture.name, picture.bytes);
    picture.bytes.at(7 + 100) ^= 0xFF;  // in the first line of every kind
    write_file(dir_ / "after" / picture.name, picture.bytes);
  }
  ASSERT_EQ(run({"--export=expected", "after/"}).exit_code, 0);
  for (const char* limit : {"12", "16", "20", "32"}) {
    fs::remove_all(dir_ / "out");
    ASSERT_EQ(run({"--export=out", "before/"}).exit_code, 0);
    // On disk, as files of an earlier day: freeing their blocks then takes time.
    ::sync();
    RunSetup setup;
    setup.cwd = dir_;
    const RunResult r =
        run_command({"/bin/sh", "-c", "ulimit -n \"$0\" && exec \"$@\"", limit, ZELV_BINARY,
                     "--display=none", "--verbose", "--export=out", "after/"},
                    setup);
    EXPECT_EQ(r.exit_code, 0) << limit << "\n" << r.err;
    EXPECT_EQ(names_in(dir_ / "out"), names_in(dir_ / "expected")) << limit;
    for (const std::string& name : names_in(dir_ / "expected")) {
      EXPECT_TRUE(read_file(dir_ / "out" / name) == read_file(dir_ / "expected" / name))
          << limit << " " << name;
    }
  }
}

// The terminal a process controls, from /proc: 0 for none.
long controlling_terminal(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string state;
  long parent = 0, group = 0, session = 0, terminal = -1;
  fields >> state >> parent >> group >> session >> terminal;
  return terminal;
}

// A palette file that is a link to a terminal: opened for reading, it must not become the
// controlling terminal of a program that has none (a session leader, as under setsid).
TEST_F(HardeningTest, APaletteLinkToATerminalIsNotTakenForTheProgram) {
  std::string slave;
  const int master = open_pseudo_terminal({}, slave);
  write_file(dir_ / "BARS.SC5", samples::screen5_colour_bars());
  fs::create_symlink(slave, dir_ / "BARS.PL5");
  RunSetup setup;
  setup.cwd = dir_;
  Child child = spawn_zelv({"--display=none", "--verbose", "/k", "BARS.SC5"}, setup);
  std::string seen;
  ASSERT_TRUE(read_until(child, "\a\n", seen)) << seen;
  EXPECT_EQ(controlling_terminal(child.pid()), 0);
  close(master);
}

}  // namespace
}  // namespace zelv::testing

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "files/file_io.hpp"
#include "support/run_binary.hpp"

namespace zelv::files {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::size_t temporary_names_in(const fs::path& dir) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(".zelv-")) ++count;
  }
  return count;
}

void on_signal(int) { interrupt_writes(); }

// One signal ends a write that nobody reads; without the break the loop would retry forever.
TEST(WriteAllTest, OneBreakSignalEndsABlockedWrite) {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR2, &action, nullptr), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pthread_t writer = pthread_self();
  std::atomic<bool> done{false};
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(writer, SIGUSR2);
    // A write still blocked after this is not ended by the signal: drained, so the test ends.
    for (int i = 0; i < 40 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char sink[65536];
    while (!done && read(ends[0], sink, sizeof sink) > 0) {
    }
  });
  const Bytes bytes(1 << 20, 1);
  const IoError error = write_all(ends[1], bytes);
  done = true;
  close(ends[1]);
  signaller.join();
  close(ends[0]);
  EXPECT_EQ(error.status, IoStatus::interrupted);
  signal(SIGUSR2, SIG_DFL);
}

class ReplacingTest : public ::testing::TestWithParam<Staging> {
 protected:
  void SetUp() override { dir_ = testing::fresh_dir("replacing"); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(ReplacingTest, WholeFileWithItsModeAndNothingElseLeft) {
  const fs::path path = dir_ / "OUT.png";
  const Bytes first(5000, 7), second{1, 2, 3};
  EXPECT_FALSE(write_file_replacing(path.string(), first, 0640, GetParam()).error);
  EXPECT_EQ(testing::read_file(path), first);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
  // An existing file is replaced, and a link planted under the name is replaced, not followed.
  EXPECT_FALSE(write_file_replacing(path.string(), second, 0600, GetParam()).error);
  EXPECT_EQ(testing::read_file(path), second);
  testing::write_file(dir_ / "victim", {9});
  fs::create_symlink("victim", dir_ / "LINK.png");
  EXPECT_FALSE(write_file_replacing((dir_ / "LINK.png").string(), second, 0600, GetParam()).error);
  EXPECT_EQ(testing::read_file(dir_ / "victim"), Bytes{9});
  EXPECT_FALSE(fs::is_symlink(dir_ / "LINK.png"));
  EXPECT_EQ(temporary_names_in(dir_), 0u);
  EXPECT_EQ(write_file_replacing((dir_ / "none/X").string(), second, 0600, GetParam()).error.status,
            IoStatus::open_failed);
}

ino_t inode_of(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The same bytes over a file of ours are not written again (its blocks would be freed for
// nothing), but it is renewed; a file that differs in any way, or is linked elsewhere, is
// replaced.
TEST_P(ReplacingTest, SameBytesKeepTheFileAndRenewItsTime) {
  const fs::path path = dir_ / "OUT.png";
  const Bytes bytes(3000, 4);
  ASSERT_FALSE(write_file_replacing(path.string(), bytes, 0640, GetParam()).error);
  const ino_t first = inode_of(path);
  const auto long_ago = fs::last_write_time(path) - std::chrono::hours(24);
  fs::last_write_time(path, long_ago);
  EXPECT_FALSE(write_file_replacing(path.string(), bytes, 0640, GetParam()).error);
  EXPECT_EQ(inode_of(path), first);
  EXPECT_GT(fs::last_write_time(path), long_ago);
  EXPECT_EQ(testing::read_file(path), bytes);

  EXPECT_FALSE(write_file_replacing(path.string(), bytes, 0600, GetParam()).error);
  EXPECT_NE(inode_of(path), first);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));

  Bytes other = bytes;
  other.back() = 5;
  const ino_t second = inode_of(path);
  EXPECT_FALSE(write_file_replacing(path.string(), other, 0600, GetParam()).error);
  EXPECT_NE(inode_of(path), second);
  EXPECT_EQ(testing::read_file(path), other);

  fs::create_hard_link(path, dir_ / "ELSEWHERE");
  EXPECT_FALSE(write_file_replacing(path.string(), other, 0600, GetParam()).error);
  EXPECT_NE(inode_of(path), inode_of(dir_ / "ELSEWHERE"));
  EXPECT_EQ(fs::hard_link_count(path), 1u);
  EXPECT_EQ(temporary_names_in(dir_), 0u);
}

// The file replaced comes back open with no name left, so that the caller chooses when its
// blocks are freed; a directory under the name stays as it was, as rename would leave it.
TEST_P(ReplacingTest, TheReplacedFileComesBackWithoutAName) {
  const fs::path path = dir_ / "OUT.png";
  const Bytes first(7000, 1), second(2000, 2);
  EXPECT_FALSE(write_file_replacing(path.string(), first, 0600, GetParam()).previous.is_open());
  const Replaced replaced = write_file_replacing(path.string(), second, 0600, GetParam());
  EXPECT_FALSE(replaced.error);
  ASSERT_TRUE(replaced.previous.is_open());
  struct stat info {};
  ASSERT_EQ(::fstat(replaced.previous.fd(), &info), 0);
  EXPECT_EQ(info.st_nlink, 0u);
  EXPECT_EQ(static_cast<std::size_t>(info.st_size), first.size());
  EXPECT_EQ(testing::read_file(path), second);

  fs::create_directory(dir_ / "DIR.png");
  testing::write_file(dir_ / "DIR.png" / "inside", {9});
  const Replaced refused =
      write_file_replacing((dir_ / "DIR.png").string(), second, 0600, GetParam());
  EXPECT_EQ(refused.error.status, IoStatus::write_failed);
  EXPECT_EQ(refused.error.errno_value, EISDIR);
  EXPECT_FALSE(refused.previous.is_open());
  EXPECT_EQ(testing::read_file(dir_ / "DIR.png" / "inside"), Bytes{9});
  EXPECT_EQ(temporary_names_in(dir_), 0u);
}

// A directory that takes the name while the file is written over it, as another process could
// swap it in, is never left under a temporary name nor lost: it goes back, and the write fails
// as rename fails.
TEST_P(ReplacingTest, ADirectorySwappedInMeanwhileGoesBack) {
  const fs::path path = dir_ / "OUT.png", away = dir_ / "AWAY";
  testing::write_file(path, {1});
  fs::create_directory(away);
  testing::write_file(away / "inside", {9});
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done) ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, away.c_str(), RENAME_EXCHANGE);
  });
  std::size_t written = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    const IoError error =
        write_file_replacing(path.string(), Bytes(100, 2), 0600, GetParam()).error;
    if (!error) ++written;
    if (error.errno_value == EISDIR) ++refused;
  }
  done = true;
  swapper.join();
  EXPECT_EQ(written + refused, 3000u);
  const fs::path directory = fs::is_directory(path) ? path : away;
  EXPECT_EQ(testing::read_file(directory / "inside"), Bytes{9});
  EXPECT_EQ(temporary_names_in(dir_), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothStagings, ReplacingTest,
                         ::testing::Values(Staging::unnamed_first, Staging::named));

void remove_and_end(int signal_number) {
  remove_temporary_files();
  _exit(128 + signal_number);
}

// Where a file must take a temporary name, a fatal signal mid-write takes the name away.
TEST(TemporaryNamesTest, RemovedByAFatalSignal) {
  const fs::path dir = testing::fresh_dir("temporaries");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGUSR1, remove_and_end);
    const Bytes big(std::size_t{1} << 26, 5);
    const std::array<std::string, 4> names = {(dir / "F0").string(), (dir / "F1").string(),
                                              (dir / "F2").string(), (dir / "F3").string()};
    for (std::size_t i = 0;; ++i) write_file_replacing(names[i % 4], big, 0600, Staging::named);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (temporary_names_in(dir) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(temporary_names_in(dir), 1u);
  kill(child, SIGUSR1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(temporary_names_in(dir), 0u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zelv::files

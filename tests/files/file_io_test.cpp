#include "files/file_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <thread>
#include <vector>

#include "files/descriptor_budget.hpp"
#include "support/run_binary.hpp"

namespace zelv::files {
namespace {

namespace fs = std::filesystem;
using zelv::testing::fresh_dir;
using zelv::testing::read_file;
using zelv::testing::write_file;

std::vector<std::uint8_t> counting_bytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

struct Pipe {
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    read_end = File(fds[0]);
    write_end = File(fds[1]);
  }
  File read_end, write_end;
};

// A handler without SA_RESTART, so that a blocked read or write returns EINTR.
struct InterruptingSignal {
  InterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, &old);
  }
  ~InterruptingSignal() { ::sigaction(SIGUSR1, &old, nullptr); }
  struct sigaction old {};
};

// Signals `target` every few milliseconds until `done` is set.
std::thread keep_interrupting(pthread_t target, const std::atomic<bool>& done) {
  return std::thread([target, &done] {
    while (!done) {
      ::pthread_kill(target, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
}

class FileIo : public ::testing::Test {
 protected:
  fs::path dir = fresh_dir("file-io");
  ~FileIo() override { fs::remove_all(dir); }
};

TEST_F(FileIo, OpensRegularFilesAndLinksToThem) {
  write_file(dir / "A.SC5", counting_bytes(100));
  fs::create_symlink("A.SC5", dir / "link.SC5");
  for (const char* name : {"A.SC5", "link.SC5"}) {
    auto [file, error] = File::open_regular((dir / name).string());
    ASSERT_FALSE(error) << name;
    std::vector<std::uint8_t> into(200, 0xEE);
    const ReadCount read = file.read_up_to(into);
    EXPECT_FALSE(read.error);
    EXPECT_EQ(read.count, 100u) << "a file shorter than the buffer reads whole, no more";
    EXPECT_TRUE(std::equal(into.begin(), into.begin() + 100, counting_bytes(100).begin()));
    EXPECT_EQ(into[100], 0xEE) << "the buffer past the file is left alone";
  }
}

// A read at an offset leaves the position alone: whoever reads on starts where the file does.
TEST_F(FileIo, ReadsAtAnOffsetWithoutMovingOn) {
  write_file(dir / "A.SC5", counting_bytes(100));
  auto [file, error] = File::open_regular((dir / "A.SC5").string());
  ASSERT_FALSE(error);
  std::vector<std::uint8_t> tail(20, 0xEE);
  const ReadCount at_90 = file.read_up_to_at(90, tail);
  EXPECT_FALSE(at_90.error);
  EXPECT_EQ(at_90.count, 10u);
  EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 10, counting_bytes(100).begin() + 90));
  EXPECT_EQ(file.read_up_to_at(100, tail).count, 0u);
  std::vector<std::uint8_t> head(10);
  EXPECT_EQ(file.read_up_to(head).count, 10u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), counting_bytes(100).begin()));
}

// None of these may block or be read as a picture: a FIFO nobody writes to would hang a plain
// open, a terminal or device gives endless bytes.
TEST_F(FileIo, RefusesWhatIsNoRegularFileWithoutBlocking) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "sub");
  fs::create_symlink("fifo", dir / "link-to-fifo");
  fs::create_symlink("/dev/null", dir / "link-to-device");
  ::alarm(10);  // a blocking open ends the test program rather than hanging it
  for (const fs::path& path : {dir / "fifo", dir / "sub", dir / "link-to-fifo",
                               dir / "link-to-device", fs::path("/dev/zero")}) {
    const auto [file, error] = File::open_regular(path.string());
    EXPECT_EQ(error.status, IoStatus::not_regular) << path;
    EXPECT_FALSE(file.is_open()) << path << ": the descriptor is closed, not handed out";
    EXPECT_EQ(reason_text(error), "not a regular file");
  }
  ::alarm(0);
}

TEST_F(FileIo, MissingFilesAndDanglingLinksFailToOpenWithTheirReason) {
  fs::create_symlink("gone", dir / "dangling");
  for (const char* name : {"absent", "dangling", "absent/below"}) {
    const auto [file, error] = File::open_regular((dir / name).string());
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(error.status, IoStatus::open_failed) << name;
    EXPECT_EQ(error.errno_value, ENOENT) << name;
    EXPECT_EQ(reason_text(error), std::strerror(ENOENT));
  }
}

// A pipe delivers a little at a time; the read goes on until the buffer is full or the
// writer is gone, through signals that interrupt it.
TEST_F(FileIo, ReadsThroughShortReadsAndInterruptions) {
  const InterruptingSignal signal;
  Pipe pipe;
  const auto bytes = counting_bytes(3000);
  std::atomic<bool> done = false;
  std::thread interrupter = keep_interrupting(::pthread_self(), done);
  std::thread writer([&] {
    for (std::size_t at = 0; at < bytes.size(); at += 1000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_FALSE(write_all(pipe.write_end.fd(), std::span(bytes).subspan(at, 1000)));
    }
    pipe.write_end.close();
  });
  std::vector<std::uint8_t> into(4000);
  const auto [count, error] = pipe.read_end.read_up_to(into);
  done = true;
  writer.join();
  interrupter.join();
  EXPECT_FALSE(error) << reason_text(error);
  ASSERT_EQ(count, bytes.size());
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), into.begin()));
}

TEST_F(FileIo, WritesWholeThroughShortWritesAndInterruptions) {
  const InterruptingSignal signal;
  Pipe pipe;
  const auto bytes = counting_bytes(1 << 20);  // many times what a pipe holds
  std::vector<std::uint8_t> received;
  std::thread reader([&] {
    std::uint8_t chunk[4096];
    for (;;) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      const ssize_t got = ::read(pipe.read_end.fd(), chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      received.insert(received.end(), chunk, chunk + got);
    }
  });
  std::atomic<bool> done = false;
  std::thread interrupter = keep_interrupting(::pthread_self(), done);
  const IoError error = pipe.write_end.write_all(bytes);
  done = true;
  interrupter.join();
  pipe.write_end.close();
  reader.join();
  EXPECT_FALSE(error) << reason_text(error);
  EXPECT_EQ(received, bytes);
}

TEST_F(FileIo, ReadAndWriteFailuresCarryTheirReason) {
  File directory(::open(dir.c_str(), O_RDONLY | O_CLOEXEC));
  std::vector<std::uint8_t> into(16);
  const ReadCount read = directory.read_up_to(into);
  EXPECT_EQ(read.error.status, IoStatus::read_failed);
  EXPECT_EQ(read.error.errno_value, EISDIR);
  EXPECT_EQ(read.count, 0u);

  auto [full, opened] = File::open_for_writing("/dev/full", 0);
  ASSERT_FALSE(opened);
  const IoError written = full.write_all(counting_bytes(10));
  EXPECT_EQ(written.status, IoStatus::write_failed);
  EXPECT_EQ(reason_text(written), std::strerror(ENOSPC));
  EXPECT_EQ(reason_text({IoStatus::write_failed, 0}), "short write");
}

TEST_F(FileIo, ReplacingWritesNewBytesWithTheModeAndNeverThroughALink) {
  write_file(dir / "victim", {1, 2, 3});
  fs::create_symlink("victim", dir / "out.png");
  const auto bytes = counting_bytes(5000);
  ASSERT_FALSE(write_file_replacing((dir / "out.png").string(), bytes, 0640).error);
  EXPECT_FALSE(fs::is_symlink(dir / "out.png"));
  EXPECT_EQ(read_file(dir / "out.png"), bytes);
  EXPECT_EQ(read_file(dir / "victim"), (std::vector<std::uint8_t>{1, 2, 3}));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "out.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileIo, AFailedReplacementLeavesNothingBehind) {
  fs::create_directory(dir / "taken.png");
  write_file(dir / "taken.png" / "inside", {9});
  const IoError into_directory =
      write_file_replacing((dir / "taken.png").string(), counting_bytes(10), 0644).error;
  EXPECT_EQ(into_directory.status, IoStatus::write_failed);
  EXPECT_EQ(into_directory.errno_value, EISDIR);
  const IoError no_directory =
      write_file_replacing((dir / "absent" / "x.png").string(), counting_bytes(10), 0644).error;
  EXPECT_EQ(no_directory.status, IoStatus::open_failed);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"taken.png"}) << "no temporary file is left";
  EXPECT_EQ(read_file(dir / "taken.png" / "inside"), std::vector<std::uint8_t>{9});
}

// In a child: closing descriptor 1 and then opening a file must not make that file standard
// output.
// Every descriptor the process may open is taken, the last by a writer: a read waits until the
// writer gives it back, and fails at once while writers hold none.
TEST_F(FileIo, AReadThatFindsNoDescriptorFreeWaitsForTheWriters) {
  write_file(dir / "A.PL5", {1, 2, 3});
  const std::string path = (dir / "A.PL5").string();
  DescriptorBudget& writers = DescriptorBudget::writers();
  ASSERT_GT(writers.capacity(), 0u);
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  std::atomic<bool> give_back{false};
  std::atomic<bool> may_end{false};
  std::atomic<int> held{-1};
  // Its end is checked by a sanitizer through a pipe: it ends only once descriptors are free.
  std::thread writer([&] {
    while (!give_back.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (held.load() >= 0) {
      ::close(held.load());
      writers.give_back(1);
    }
    while (!may_end.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  struct rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  const Opened refused = File::open_regular(path);
  const bool took = !taken.empty() && writers.try_take(1);
  if (took) {
    held.store(taken.back());
    taken.pop_back();
  }
  give_back.store(true);
  const Opened waited = File::open_regular(path);
  for (const int fd : taken) ::close(fd);
  may_end.store(true);
  writer.join();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_TRUE(took) << "no descriptor below the limit";
  EXPECT_EQ(refused.error.status, IoStatus::open_failed);
  EXPECT_EQ(refused.error.errno_value, EMFILE);
  EXPECT_TRUE(waited.file.is_open()) << std::strerror(waited.error.errno_value);
}

TEST(StandardDescriptors, ClosedOnesAreTakenByDevNull) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(1);
    ::close(2);
    open_missing_standard_descriptors();
    struct stat null {};
    struct stat out {};
    struct stat err {};
    const bool ok = ::stat("/dev/null", &null) == 0 && ::fstat(1, &out) == 0 &&
                    ::fstat(2, &err) == 0 && out.st_rdev == null.st_rdev &&
                    err.st_rdev == null.st_rdev;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DefaultFileMode, FollowsTheUmaskAndLeavesIt) {
  const mode_t old = ::umask(027);
  EXPECT_EQ(default_file_mode(), 0640u);
  EXPECT_EQ(::umask(old), 027u);
}

}  // namespace
}  // namespace zelv::files

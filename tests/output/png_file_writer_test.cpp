// The PNG file writer: a picture's files are written without a thread; more work starts them.
#include "output/png_file_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace zelv::output {
namespace {

namespace fs = std::filesystem;

std::size_t threads_of_process() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

std::size_t descriptors_of_process() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

class PngFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zelv-writer-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void submit(PngFileWriter& writer, const std::string& name) {
    auto file = writer.blank();
    file->path = (dir_ / name).string();
    file->image.width = 2;
    file->image.height = 2;
    file->image.rows.assign(4, 1);
    file->image.palette.assign(2, Rgb8{1, 2, 3});
    writer.submit(std::move(file));
  }

  fs::path dir_;
};

// Even over files of another run: the files replaced are closed without a thread as well.
TEST_F(PngFileWriterTest, OnePicturesFilesAreWrittenWithoutAThread) {
  for (const char* name : {"snapshot.png", "export.png"}) std::ofstream(dir_ / name) << "older";
  const std::size_t before = threads_of_process();
  PngFileWriter writer(4);
  submit(writer, "snapshot.png");
  submit(writer, "export.png");
  EXPECT_EQ(threads_of_process(), before);
  writer.finish();
  EXPECT_EQ(threads_of_process(), before);
  EXPECT_TRUE(fs::exists(dir_ / "snapshot.png"));
  EXPECT_TRUE(fs::exists(dir_ / "export.png"));
  EXPECT_TRUE(writer.take_failures().empty());
}

TEST_F(PngFileWriterTest, MoreFilesGoToWorkersAndAllAreWritten) {
  const std::size_t before = threads_of_process();
  PngFileWriter writer(2);
  for (int i = 0; i < 6; ++i) submit(writer, "p" + std::to_string(i) + ".png");
  EXPECT_GT(threads_of_process(), before);
  writer.finish();
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(fs::exists(dir_ / ("p" + std::to_string(i) + ".png")));
}

// The files that writes replaced are all closed by the time the writer is gone.
TEST_F(PngFileWriterTest, FilesReplacedByWorkersAreClosed) {
  for (int i = 0; i < 40; ++i) std::ofstream(dir_ / ("p" + std::to_string(i) + ".png")) << "older";
  const std::size_t before = descriptors_of_process();
  {
    PngFileWriter writer(2);
    for (int i = 0; i < 40; ++i) submit(writer, "p" + std::to_string(i) + ".png");
  }
  EXPECT_EQ(descriptors_of_process(), before);
  for (int i = 0; i < 40; ++i) {
    EXPECT_GT(fs::file_size(dir_ / ("p" + std::to_string(i) + ".png")), 5u);
  }
}

// Counted without opening anything: a descriptor opened while the count goes on takes the lowest
// free number, so a count is never more than were open at one moment.
std::size_t open_descriptors() {
  std::size_t count = 0;
  for (int fd = 0; fd < 1024; ++fd) count += fcntl(fd, F_GETFD) != -1 ? 1 : 0;
  return count;
}

// Files replacing older ones, each holding two descriptors in its write and one until the closer
// is done: with a budget of one write, the workers and the closer hold no more than that.
TEST_F(PngFileWriterTest, WritersHoldNoMoreDescriptorsThanTheirBudget) {
  for (int i = 0; i < 60; ++i) std::ofstream(dir_ / ("p" + std::to_string(i) + ".png")) << "older";
  const std::size_t before = open_descriptors();
  std::atomic<bool> done{false};
  std::size_t most = 0;
  std::thread counter([&] {
    while (!done.load()) most = std::max(most, open_descriptors());
  });
  {
    files::DescriptorBudget budget(4);
    PngFileWriter writer(4, budget);
    for (int i = 0; i < 60; ++i) submit(writer, "p" + std::to_string(i) + ".png");
    writer.finish();
    EXPECT_TRUE(writer.take_failures().empty());
  }
  done.store(true);
  counter.join();
  // Two more for a pipe a sanitizer may open in the submitting thread.
  EXPECT_LE(most, before + 4 + 2);
  EXPECT_EQ(open_descriptors(), before);
}

// While others hold the whole budget a worker opens nothing; it writes once they give it back.
TEST_F(PngFileWriterTest, AWorkerWaitsForItsShareOfTheBudget) {
  files::DescriptorBudget budget(4);
  budget.take(4);
  PngFileWriter writer(1, budget);
  for (int i = 0; i < 3; ++i) submit(writer, "p" + std::to_string(i) + ".png");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(dir_ / ("p" + std::to_string(i) + ".png")));
  budget.give_back(4);
  writer.finish();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(dir_ / ("p" + std::to_string(i) + ".png")));
}

// A budget smaller than one write's share starts no thread: everything is written in the caller's.
TEST_F(PngFileWriterTest, TooSmallABudgetStartsNoWorker) {
  const std::size_t before = threads_of_process();
  files::DescriptorBudget budget(3);
  PngFileWriter writer(PngFileWriter::kWorkersForCores, budget);
  for (int i = 0; i < 6; ++i) submit(writer, "p" + std::to_string(i) + ".png");
  EXPECT_EQ(threads_of_process(), before);
  writer.finish();
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(fs::exists(dir_ / ("p" + std::to_string(i) + ".png")));
}

TEST_F(PngFileWriterTest, AHeldFileThatCannotBeWrittenIsReportedAtTheEnd) {
  PngFileWriter writer(4);
  submit(writer, "missing/p.png");
  writer.finish();
  const auto failures = writer.take_failures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, (dir_ / "missing/p.png").string());
}

}  // namespace
}  // namespace zelv::output

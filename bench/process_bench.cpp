#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "sample_dumps.hpp"

extern char** environ;

// Whole processes, as a script starts them: the floor (/bin/true), --version, one export, and a
// folder of exports written fresh against over the last run's files. ZELV_BENCH_BINARY names
// another zelv to measure (an earlier build) with the same cases.
namespace {

namespace fs = std::filesystem;

std::string zelv_binary() {
  const char* other = std::getenv("ZELV_BENCH_BINARY");
  return other != nullptr && *other != '\0' ? other : ZELV_BINARY;
}

// Runs the program to its end with its output thrown away; false when it failed.
bool run_process(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// The collection twice, in/ and other/: the same names, one byte of every picture changed.
class Pictures {
 public:
  explicit Pictures(int count) : dir_(zelv::bench::scratch_dir() / "processes") {
    fs::create_directories(dir_ / "in");
    fs::create_directories(dir_ / "other");
    for (int i = 0; i < count; ++i) {
      auto sample = zelv::samples::collection_picture(i);
      write(dir_ / "in" / sample.name, sample.bytes);
      sample.bytes.at(kChangedByte) ^= 0xFF;
      write(dir_ / "other" / sample.name, sample.bytes);
    }
  }
  ~Pictures() { fs::remove_all(dir_); }
  std::string in(const std::string& name = "") const { return (dir_ / "in" / name).string(); }
  std::string other() const { return (dir_ / "other").string() + "/"; }
  std::string out() const { return (dir_ / "out").string(); }

 private:
  static constexpr std::size_t kChangedByte = 7 + 100;  // in the first line of every kind
  static void write(const fs::path& path, const zelv::samples::Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

 private:
  fs::path dir_;
};

void run_or_skip(benchmark::State& state, const std::vector<std::string>& args) {
  if (!run_process(args)) state.SkipWithError("the process failed");
}

void BM_ProcessTrue(benchmark::State& state) {
  for (auto _ : state) run_or_skip(state, {"/bin/true"});
}
BENCHMARK(BM_ProcessTrue)->UseRealTime();

void BM_ProcessVersion(benchmark::State& state) {
  for (auto _ : state) run_or_skip(state, {zelv_binary(), "--version"});
}
BENCHMARK(BM_ProcessVersion)->UseRealTime();

// One file per process, as `find -exec` or `xargs -n1` run it, in a folder of a few pictures and
// in one of a collection.
void BM_ProcessOneExport(benchmark::State& state) {
  const Pictures pictures(static_cast<int>(state.range(0)));
  const std::string picture = pictures.in("P00002.SC8");
  for (auto _ : state) {
    run_or_skip(state, {zelv_binary(), "--display=none", "--export=" + pictures.out(), picture});
  }
}
BENCHMARK(BM_ProcessOneExport)->Arg(3)->Arg(1000)->UseRealTime();

// One process exporting a folder: into an empty directory, or over the files of the last run,
// the same pictures or changed ones (every run changes them all).
enum class Folder { fresh, same_pictures, other_pictures };

void BM_ProcessExportFolder(benchmark::State& state, Folder folder) {
  const int count = static_cast<int>(state.range(0));
  const Pictures pictures(count);
  auto args = [&](int run) {
    const bool other = folder == Folder::other_pictures && run % 2 == 1;
    return std::vector<std::string>{zelv_binary(), "--display=none", "--export=" + pictures.out(),
                                    other ? pictures.other() : pictures.in()};
  };
  run_or_skip(state, args(0));
  int run = 0;
  for (auto _ : state) {
    // Every case starts from a folder on disk, as a rewrite meets the files of the day before:
    // what the last run left in the page cache would otherwise be written back during this one.
    state.PauseTiming();
    if (folder == Folder::fresh) fs::remove_all(pictures.out());
    ::sync();
    state.ResumeTiming();
    run_or_skip(state, args(++run));
  }
  // Seconds a file.
  state.counters["per_file"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_ProcessExportFolder, fresh, Folder::fresh)
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProcessExportFolder, rewrite_same, Folder::same_pictures)
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProcessExportFolder, rewrite_other, Folder::other_pictures)
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

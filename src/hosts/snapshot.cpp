#include "hosts/snapshot.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include "files/file_io.hpp"
#include "hosts/png.hpp"
#include "screen/composite.hpp"

namespace zelv::hosts {

using screen::compose_screen;
using screen::composed_palette;
using screen::Font;
using screen::kPixelCount;
using screen::kScreenHeight;
using screen::kScreenWidth;
using screen::ScreenModel;
namespace {

// Encoding keeps pace with the loop on a few cores; more would only cost memory.
constexpr unsigned kMaxWorkers = 4;

}  // namespace

struct SnapshotWriter::Job {
  std::string path;
  std::vector<std::uint8_t> composed = std::vector<std::uint8_t>(kPixelCount);
  std::array<PngColour, 17> palette{};
};

unsigned SnapshotWriter::default_workers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(cores - 1, kMaxWorkers);
}

SnapshotWriter::SnapshotWriter(std::string directory, unsigned workers)
    : directory_(std::move(directory)),
      capacity_(2 * std::max(workers, 1u)),
      max_workers_(workers),
      file_mode_(files::default_file_mode()) {}

SnapshotWriter::~SnapshotWriter() {
  finish();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& thread : threads_) thread.join();
}

bool SnapshotWriter::prepare(std::string& error) const {
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (!ec && std::filesystem::is_directory(directory_, ec)) return true;
  error = ec ? ec.message() : "not a directory";
  return false;
}

// A listed name may already be as long as a name can be: the number and ".png" must still fit,
// so a longer name is cut, at a character boundary, leaving the number to keep files apart.
std::string SnapshotWriter::path_for(int number, std::string_view name) const {
  char prefix[16];
  const int prefix_length = std::snprintf(prefix, sizeof prefix, "%04d-", number);
  constexpr std::size_t kNameMax = 255;
  constexpr std::string_view kSuffix = ".png";
  const std::size_t room = kNameMax - static_cast<std::size_t>(prefix_length) - kSuffix.size();
  if (name.size() > room) {
    name = name.substr(0, room);
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
      name.remove_suffix(1);
    }
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.remove_suffix(1);
  }
  std::string path = directory_;
  if (!path.empty() && path.back() != '/') path += '/';
  return path.append(prefix).append(name).append(kSuffix);
}

// Looked up once, at the first snapshot: a run without snapshots never opens the font.
const Font* SnapshotWriter::font() {
  if (!font_looked_up_) {
    font_looked_up_ = true;
    font_ = Font::open_installed();
    font_missing_ = !font_;
  }
  return font_.get();
}

void SnapshotWriter::submit(int number, std::string_view name, const ScreenModel& screen) {
  std::unique_ptr<Job> job;
  {
    std::unique_lock lock(mutex_);
    room_ready_.wait(lock, [this] { return max_workers_ == 0 || in_flight_ < capacity_; });
    if (!spare_.empty()) {
      job = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!job) job = std::make_unique<Job>();
  job->path = path_for(number, name);
  compose_screen(screen, font(),
                 std::span<std::uint8_t, kPixelCount>(job->composed.data(), kPixelCount));
  job->palette = composed_palette(screen.palette);
  if (max_workers_ == 0) return write_inline(std::move(job));
  {
    std::lock_guard lock(mutex_);
    // Workers start as the work needs them: a run of one picture starts one.
    if (idle_ == 0 && threads_.size() < max_workers_) start_worker();
    if (max_workers_ > 0) {
      queue_.push_back(std::move(job));
      ++in_flight_;
    }
  }
  if (job) return write_inline(std::move(job));
  work_ready_.notify_one();
}

// A process limit may refuse a thread: the workers there are go on alone, and with none at all
// the loop's own thread does the work.
void SnapshotWriter::start_worker() {
  try {
    threads_.emplace_back(&SnapshotWriter::work, this);
  } catch (const std::system_error&) {
    max_workers_ = static_cast<unsigned>(threads_.size());
  }
}

void SnapshotWriter::write_inline(std::unique_ptr<Job> job) {
  write_job(*job, inline_encoder_);
  std::lock_guard lock(mutex_);
  spare_.push_back(std::move(job));
}

// A failed allocation fails this snapshot, with its reason, and the run goes on.
void SnapshotWriter::write_job(Job& job, std::unique_ptr<PngEncoder>& encoder) {
  files::IoError error;
  try {
    if (!encoder) encoder = std::make_unique<PngEncoder>();
    const auto png = encoder->encode(job.composed, kScreenWidth, kScreenHeight, job.palette);
    error = files::write_file_replacing(job.path, png, file_mode_);
  } catch (const std::bad_alloc&) {
    error = {files::IoStatus::write_failed, ENOMEM};
  }
  if (!error) return;
  std::lock_guard lock(mutex_);
  failures_.push_back({job.path, error});
}

void SnapshotWriter::work() {
  std::unique_ptr<PngEncoder> encoder;
  for (;;) {
    std::unique_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    write_job(*job, encoder);
    {
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(job));
      --in_flight_;
    }
    room_ready_.notify_all();
  }
}

std::vector<SnapshotWriter::Failure> SnapshotWriter::take_failures() {
  std::lock_guard lock(mutex_);
  return std::exchange(failures_, {});
}

void SnapshotWriter::finish() {
  std::unique_lock lock(mutex_);
  room_ready_.wait(lock, [this] { return in_flight_ == 0; });
}

}  // namespace zelv::hosts

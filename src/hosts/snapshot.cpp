#include "hosts/snapshot.hpp"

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

unsigned PngFileWriter::default_workers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(cores - 1, kMaxWorkers);
}

PngFileWriter::PngFileWriter(unsigned workers)
    : capacity_(2 * std::max(workers, 1u)),
      max_workers_(workers),
      file_mode_(files::default_file_mode()) {}

PngFileWriter::~PngFileWriter() {
  finish();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& thread : threads_) thread.join();
}

std::unique_ptr<PngFile> PngFileWriter::blank() {
  {
    std::unique_lock lock(mutex_);
    room_ready_.wait(lock, [this] { return max_workers_ == 0 || in_flight_ < capacity_; });
    if (!spare_.empty()) {
      auto file = std::move(spare_.back());
      spare_.pop_back();
      return file;
    }
  }
  return std::make_unique<PngFile>();
}

void PngFileWriter::submit(std::unique_ptr<PngFile> file) {
  if (max_workers_ == 0) return write_inline(std::move(file));
  {
    std::lock_guard lock(mutex_);
    // Workers start as the work needs them: a run of one picture starts one.
    if (idle_ == 0 && threads_.size() < max_workers_) start_worker();
    if (max_workers_ > 0) {
      queue_.push_back(std::move(file));
      ++in_flight_;
    }
  }
  if (file) return write_inline(std::move(file));
  work_ready_.notify_one();
}

// A process limit may refuse a thread: the workers there are go on alone, and with none at all
// the loop's own thread does the work.
void PngFileWriter::start_worker() {
  try {
    threads_.emplace_back(&PngFileWriter::work, this);
  } catch (const std::system_error&) {
    max_workers_ = static_cast<unsigned>(threads_.size());
  }
}

void PngFileWriter::write_inline(std::unique_ptr<PngFile> file) {
  write_file(*file, inline_encoder_);
  std::lock_guard lock(mutex_);
  spare_.push_back(std::move(file));
}

// A failed allocation fails this file, with its reason, and the run goes on.
void PngFileWriter::write_file(PngFile& file, std::unique_ptr<PngEncoder>& encoder) {
  files::IoError error;
  try {
    if (!encoder) encoder = std::make_unique<PngEncoder>();
    error = files::write_file_replacing(file.path, encoder->encode(file.image), file_mode_);
  } catch (const std::bad_alloc&) {
    error = {files::IoStatus::write_failed, ENOMEM};
  }
  if (!error) return;
  std::lock_guard lock(mutex_);
  failures_.push_back({file.path, error});
}

void PngFileWriter::work() {
  std::unique_ptr<PngEncoder> encoder;
  for (;;) {
    std::unique_ptr<PngFile> file;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;
      file = std::move(queue_.front());
      queue_.pop_front();
    }
    write_file(*file, encoder);
    {
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(file));
      --in_flight_;
    }
    room_ready_.notify_all();
  }
}

std::vector<WriteFailure> PngFileWriter::take_failures() {
  std::lock_guard lock(mutex_);
  return std::exchange(failures_, {});
}

void PngFileWriter::finish() {
  std::unique_lock lock(mutex_);
  room_ready_.wait(lock, [this] { return in_flight_ == 0; });
}

bool prepare_directory(const std::string& directory, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (!ec && std::filesystem::is_directory(directory, ec)) return true;
  error = ec ? ec.message() : "not a directory";
  return false;
}

std::string_view fitted_name(std::string_view name, std::size_t suffix_bytes) {
  constexpr std::size_t kNameMax = 255;
  const std::size_t room = kNameMax - std::min(suffix_bytes, kNameMax);
  if (name.size() <= room) return name;
  name = name.substr(0, room);
  while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) {
    name.remove_suffix(1);
  }
  if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.remove_suffix(1);
  return name;
}

SnapshotWriter::SnapshotWriter(std::string directory, unsigned workers)
    : directory_(std::move(directory)),
      own_files_(std::make_unique<PngFileWriter>(workers)),
      files_(*own_files_) {}

SnapshotWriter::SnapshotWriter(std::string directory, PngFileWriter& files)
    : directory_(std::move(directory)), files_(files) {}

bool SnapshotWriter::prepare(std::string& error) const {
  return prepare_directory(directory_, error);
}

// A listed name may already be as long as a name can be: the number and ".png" must still fit,
// so a longer name is cut, leaving the number to keep files apart.
std::string SnapshotWriter::path_for(int number, std::string_view name) const {
  char prefix[16];
  const int prefix_length = std::snprintf(prefix, sizeof prefix, "%04d-", number);
  constexpr std::string_view kSuffix = ".png";
  name = fitted_name(name, static_cast<std::size_t>(prefix_length) + kSuffix.size());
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
  std::unique_ptr<PngFile> file = files_.blank();
  file->path = path_for(number, name);
  PngImage& image = file->image;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.bit_depth = 8;
  image.type = PngColourType::indexed;
  image.rows.resize(kPixelCount);
  compose_screen(screen, font(),
                 std::span<std::uint8_t, kPixelCount>(image.rows.data(), kPixelCount));
  const auto palette = composed_palette(screen.palette);
  image.palette.assign(palette.begin(), palette.end());
  files_.submit(std::move(file));
}

}  // namespace zelv::hosts

#include "output/snapshot.hpp"

#include <cstdio>
#include <utility>

#include "output/output_directory.hpp"
#include "screen/composite.hpp"

namespace zelv::output {

using screen::compose_screen;
using screen::composed_palette;
using screen::Font;
using screen::kPixelCount;
using screen::kScreenHeight;
using screen::kScreenWidth;
using screen::ScreenModel;

SnapshotWriter::SnapshotWriter(std::string directory, unsigned workers)
    : directory_(std::move(directory)),
      own_files_(std::make_unique<PngFileWriter>(workers)),
      own_names_(std::make_unique<OutputNames>()),
      files_(*own_files_),
      names_(*own_names_) {}

SnapshotWriter::SnapshotWriter(std::string directory, PngFileWriter& files, OutputNames& names)
    : directory_(std::move(directory)), files_(files), names_(names) {}

files::IoError SnapshotWriter::prepare() const { return prepare_directory(directory_); }

// A listed name may already be as long as a name can be: the number and ".png" must still fit,
// so a longer name is cut, leaving the number to keep files apart.
std::string SnapshotWriter::path_for(int number, std::string_view name) {
  char prefix[16];
  (void)std::snprintf(prefix, sizeof prefix, "%04d-", number);
  std::string path = names_.claim(directory_, prefix, name, ".png");
  if (const std::string_view folders = folders_of(path, name); !folders.empty()) {
    (void)prepare_directory(std::string(folders));
  }
  return path;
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

}  // namespace zelv::output

#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.hpp"
#include "driver/switches.hpp"
#include "entry/read_dump.hpp"
#include "format/dump.hpp"
#include "output/png.hpp"
#include "render/picture.hpp"
#include "sample_dumps.hpp"
#include "screen/console.hpp"
#include "screen/front_end.hpp"

// The benchmarks reach a picture the way the program does: switches through its argument
// reading, dumps loaded from files, screens shown by a run of the viewer.
namespace zelv::bench {

// No key ever waits: the cost measured is the drawing and the per-line poll call.
class NoKeys final : public screen::FrontEnd {
 public:
  bool key_waiting(const screen::ScreenModel&) override { return false; }
  std::optional<std::uint8_t> read_key(const screen::ScreenModel&) override { return std::nullopt; }
};

// A directory of this benchmark process's own, removed at exit.
inline const std::filesystem::path& scratch_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("zelv-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] { std::filesystem::remove_all(scratch_dir()); });
    return d;
  }();
  return dir;
}

inline std::string write_sample(const std::string& name, const samples::Bytes& bytes) {
  const auto path = scratch_dir() / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// The arguments as the command line gives them.
inline driver::ParsedArguments parsed(const std::vector<std::string>& arguments) {
  return driver::parse_arguments(arguments,
                                 [](const std::string& p) { return std::filesystem::exists(p); });
}

// The settings that switches such as "/d" or "/m" give.
inline ViewSettings settings_of(const std::vector<std::string>& switches) {
  return parsed(switches).options.settings;
}

// A dump as the viewer loads it.
inline std::unique_ptr<ImageBuffer> loaded(const std::string& name, const samples::Bytes& bytes) {
  auto buffer = std::make_unique<ImageBuffer>();
  entry::load_dump(write_sample(name, bytes), *buffer);
  return buffer;
}

// The export's picture of a loaded dump, as the viewer hands it to the file writer.
inline void make_export_picture(ScreenKind kind, const ImageBuffer& buffer,
                                output::PngImage& image) {
  const render::PictureShape shape =
      render::dump_picture(kind, buffer, {}, image.palette, image.rows);
  image.width = shape.width;
  image.height = shape.height;
  image.bit_depth = shape.bit_depth();
  image.type = shape.direct_colour() ? output::PngColourType::rgb : output::PngColourType::indexed;
}

// One entry shown by a run of the viewer, its path on the text screen; output goes nowhere.
class ShownEntry {
 public:
  ShownEntry(const std::string& name, const samples::Bytes& bytes)
      : arguments_(parsed({write_sample(name, bytes)})),
        run_(driver::Run::start(arguments_.options, console_, keys_, nullptr)) {
    run_->show_all();
  }
  ~ShownEntry() {
    run_.reset();
    std::fclose(quiet_);
  }
  const screen::ScreenModel& screen() { return run_->display().screen(); }

 private:
  std::FILE* quiet_ = std::fopen("/dev/null", "w");
  screen::Console console_{nullptr, false, quiet_, quiet_};
  NoKeys keys_;
  driver::ParsedArguments arguments_;
  std::unique_ptr<driver::Run> run_;
};

}  // namespace zelv::bench

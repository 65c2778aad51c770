#include "display/snapshot.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "display/composite.hpp"
#include "display/png.hpp"

namespace zelv::display {
namespace {

bool write_all(const std::string& path, const std::vector<std::uint8_t>& bytes,
               std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      error = put < 0 ? std::strerror(errno) : "short write";
      close(fd);
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  if (close(fd) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool SnapshotWriter::prepare(std::string& error) const {
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (!ec && std::filesystem::is_directory(directory_, ec)) return true;
  error = ec ? ec.message() : "not a directory";
  return false;
}

std::string SnapshotWriter::path_for(int number, std::string_view name) const {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%04d-", number);
  std::string path = directory_;
  if (!path.empty() && path.back() != '/') path += '/';
  return path.append(prefix).append(name).append(".png");
}

// Looked up once, at the first snapshot: a run without snapshots never opens the font.
const Font* SnapshotWriter::font() {
  if (!font_looked_up_) {
    font_looked_up_ = true;
    font_ = Font::open_installed();
    if (!font_) {
      std::fputs("zelv: warning: GNU Unifont is not installed; snapshots show no text layer\n",
                 stderr);
    }
  }
  return font_.get();
}

bool SnapshotWriter::write(int number, std::string_view name, const ScreenModel& screen,
                           std::string& error) {
  std::vector<std::uint8_t> composed(kPixelCount);
  compose_screen(screen, font(),
                 std::span<std::uint8_t, kPixelCount>(composed.data(), kPixelCount));
  const auto palette = composed_palette(screen.palette);
  const auto png = encode_indexed_png(composed, kScreenWidth, kScreenHeight, palette);
  return write_all(path_for(number, name), png, error);
}

}  // namespace zelv::display

#include "pixbuf/stream_source.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "files/directory_listing.hpp"
#include "files/file_io.hpp"

namespace zelv::pixbuf {
namespace {

// The name a descriptor was opened by; empty for a pipe, a socket or a file since deleted.
std::string name_behind(const std::string& link) {
  std::array<char, 4096> name{};
  const ssize_t length = readlink(link.c_str(), name.data(), name.size() - 1);
  if (length <= 0 || name[0] != '/') return {};
  std::string path(name.data(), static_cast<std::size_t>(length));
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) return {};
  return path;
}

// Whether the file `path` names begins with `bytes` and, when `whole`, ends there too.
bool holds(const std::string& path, std::span<const std::uint8_t> bytes, bool whole) {
  files::Opened opened = files::File::open_regular(path);
  if (opened.error) return false;
  std::vector<std::uint8_t> read(bytes.size() + (whole ? 1 : 0));
  const files::ReadCount count = opened.file.read_up_to_at(0, read);
  if (count.error || count.count != (whole ? bytes.size() : read.size())) return false;
  return std::equal(bytes.begin(), bytes.end(), read.begin());
}

}  // namespace

std::vector<std::string> open_files_starting_with(std::span<const std::uint8_t> head) {
  std::vector<std::string> names;
  if (head.empty()) return names;
  const std::string fds = "/proc/self/fd";
  const files::Listing listing = files::Listing::of_directory(fds);
  for (const files::ListedName& entry : listing.names()) {
    if (entry.name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string link = fds + "/" + entry.name;
    // Read through the descriptor's own link: its name may lead elsewhere by now.
    if (!holds(link, head, false)) continue;
    std::string name = name_behind(link);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

std::string file_holding(const std::vector<std::string>& names, std::span<const std::uint8_t> file,
                         bool whole) {
  std::string found;
  for (const std::string& name : names) {
    if (!holds(name, file, whole)) continue;
    if (!found.empty()) return {};
    found = name;
  }
  return found;
}

}  // namespace zelv::pixbuf

#include "files/directory_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <tuple>

#include "files/descriptor_budget.hpp"

namespace zelv::files {
namespace {

// Some file systems report DT_UNKNOWN for every name; is_file then settles the question with a
// stat.
EntryKind kind_of(unsigned char type) {
  switch (type) {
    case DT_REG:
      return EntryKind::regular;
    case DT_LNK:
      return EntryKind::link;
    case DT_UNKNOWN:
      return EntryKind::unknown;
    default:
      return EntryKind::other;
  }
}

// The exact name breaks ties, so names that differ in case alone have a fixed order whatever order
// the directory gave them.
bool by_folded_name(const ListedName& a, const ListedName& b) {
  return std::tie(a.folded, a.name) < std::tie(b.folded, b.name);
}

}  // namespace

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = fold(c);
  return out;
}

bool walk_directory(const std::string& directory,
                    const std::function<void(std::string_view name, EntryKind kind)>& visit) {
  // As opendir opens it: ENOTDIR for a file still tells that a path passes through one.
  const int fd =
      open_for_reading(directory.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  std::unique_ptr<DIR, int (*)(DIR*)> handle(::fdopendir(fd), ::closedir);
  if (!handle) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  while (const dirent* entry = ::readdir(handle.get()))
    visit(entry->d_name, kind_of(entry->d_type));
  return true;
}

Listing Listing::of_directory(const std::string& directory, InnerTrees* trees) {
  Listing listing;
  listing.directory_ = directory;
  listing.trees_ = trees;
  listing.readable_ = walk_directory(directory, [&](std::string_view name, EntryKind kind) {
    listing.names_.push_back({folded(name), std::string(name), kind});
  });
  if (!listing.readable_ && errno == ENOTDIR && trees) {
    if (auto names = trees->names_in(directory)) {
      listing.names_ = std::move(*names);
      for (ListedName& entry : listing.names_) entry.folded = folded(entry.name);
      listing.readable_ = true;
    }
  }
  return listing;
}

void Listing::sort_names() const {
  if (sorted_) return;
  std::sort(names_.begin(), names_.end(), by_folded_name);
  sorted_ = true;
}

std::span<const ListedName> Listing::names() const {
  sort_names();
  return names_;
}

std::vector<ListedName> Listing::case_matches(std::string_view name) const {
  const std::string key = folded(name);
  if (!asked_ && !sorted_) {
    asked_ = true;
    std::vector<ListedName> matches;
    for (const ListedName& entry : names_) {
      if (entry.folded == key) matches.push_back(entry);
    }
    std::sort(matches.begin(), matches.end(), by_folded_name);
    return matches;
  }
  sort_names();
  const auto [first, last] =
      std::equal_range(names_.begin(), names_.end(), key, [](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string>) {
          return a < b.folded;
        } else {
          return a.folded < b;
        }
      });
  return {first, last};
}

bool is_file(const std::string& directory, std::string_view name, EntryKind kind) {
  if (kind == EntryKind::regular) return true;
  if (kind == EntryKind::other) return false;
  struct stat info;
  const std::string path = directory + "/" + std::string(name);
  // stat follows links, so a link to a directory is no file. When stat fails, a link still counts
  // but an unknown kind does not.
  if (::stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
  return kind == EntryKind::link;
}

ReadCount Listing::read_entry(std::string_view name, std::span<std::uint8_t> into) const {
  const std::string path = directory_ + "/" + std::string(name);
  Opened opened = File::open_regular(path);
  if (opened.error.errno_value == ENOTDIR && trees_) {
    if (auto read = trees_->read(path, into)) return *read;
  }
  if (opened.error) return {0, opened.error};
  return opened.file.read_up_to(into);
}

const Listing& Listings::of(const std::string& directory) {
  const auto known = by_directory_.find(directory);
  if (known != by_directory_.end()) return known->second;
  // Map nodes do not move, so references given out earlier survive later insertions. An unreadable
  // directory is kept as well and is not tried again.
  return by_directory_.emplace(directory, Listing::of_directory(directory, trees_)).first->second;
}

std::vector<ListedName> Listings::look_up(const std::string& directory, std::string_view name) {
  const std::string exact(name);
  struct stat info;
  if (::lstat((directory + "/" + exact).c_str(), &info) == 0) {
    return {{folded(name), exact, kind_of(IFTODT(info.st_mode))}};
  }
  return case_matches(directory, name);
}

std::vector<ListedName> Listings::case_matches(const std::string& directory,
                                               std::string_view name) {
  if (const auto known = by_directory_.find(directory); known != by_directory_.end()) {
    return known->second.case_matches(name);
  }
  if (auto found = looked_up_spellings(directory, name)) return std::move(*found);
  return of(directory).case_matches(name);
}

namespace {

// Below this size a directory is read about as fast as a few names are looked up.
constexpr off_t kSmallDirectoryBytes = 16 * 1024;
// Every spelling of a name of this many letters costs as many lookups as reading a directory of
// a few hundred names; a longer name has the directory read.
constexpr unsigned kMostSpelledLetters = 6;
// The questions a run asks of a picture's directory (a palette file, page 1); with more, the
// directory is read and the run goes on from its names.
constexpr unsigned kSpelledQuestions = 4;

bool is_letter(char c) { return fold(c) >= 'A' && fold(c) <= 'Z'; }

unsigned ascii_letters(std::string_view name) {
  return static_cast<unsigned>(std::count_if(name.begin(), name.end(), is_letter));
}

// The spelling of `name` whose letters are lower case where `mask` has a bit, one bit a letter.
void spell(std::string& spelling, unsigned mask) {
  unsigned bit = 0;
  for (char& c : spelling) {
    if (!is_letter(c)) continue;
    c = (mask >> bit++ & 1) != 0 ? static_cast<char>(fold(c) - 'A' + 'a') : fold(c);
  }
}

}  // namespace

// Nothing when the directory is better read, when a lookup fails otherwise than by finding no
// such name (a path into a disk image or archive, a name too long), or when two spellings lead
// to one file (a file system that ignores case, where only a listing gives the name as it is
// written): the listing then answers.
std::optional<std::vector<ListedName>> Listings::looked_up_spellings(const std::string& directory,
                                                                     std::string_view name) {
  const unsigned letters = ascii_letters(name);
  unsigned& asked = spelled_questions_[directory];
  // Only a name a listing can hold: one path part, not empty.
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  if (letters > kMostSpelledLetters || asked >= kSpelledQuestions) return std::nullopt;
  struct stat info;
  if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_size < kSmallDirectoryBytes) {
    return std::nullopt;
  }
  std::vector<ListedName> found;
  std::vector<std::pair<dev_t, ino_t>> files;
  const std::string prefix = directory + "/";
  std::string path = prefix + std::string(name);
  std::string spelling(name);
  for (unsigned mask = 0; mask < 1u << letters; ++mask) {
    spell(spelling, mask);
    path.replace(prefix.size(), std::string::npos, spelling);
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return std::nullopt;
      continue;
    }
    const std::pair file{info.st_dev, info.st_ino};
    if (std::find(files.begin(), files.end(), file) != files.end()) return std::nullopt;
    files.push_back(file);
    found.push_back({folded(name), spelling, kind_of(IFTODT(info.st_mode))});
  }
  ++asked;
  std::sort(found.begin(), found.end(), by_folded_name);
  return found;
}

}  // namespace zelv::files

namespace zelv::files {

bool Listings::walk(const std::string& directory,
                    const std::function<void(std::string_view name, EntryKind kind)>& visit) {
  if (walk_directory(directory, visit)) return true;
  // The walk fails before its first visit, so no name is visited twice when the inner trees take
  // over.
  if (errno != ENOTDIR || !trees_) return false;
  const auto names = trees_->names_in(directory);
  if (!names) return false;
  for (const ListedName& entry : *names) visit(entry.name, entry.kind);
  return true;
}

ReadCount Listings::read_file(const std::string& path, std::span<std::uint8_t> into) {
  Opened opened = File::open_regular(path);
  if (opened.error.errno_value == ENOTDIR && trees_) {
    if (auto read = trees_->read(path, into)) return *read;
  }
  if (opened.error) return {0, opened.error};
  return opened.file.read_up_to(into);
}

}  // namespace zelv::files

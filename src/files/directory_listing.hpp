#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_io.hpp"

// The names of a directory, looked up without regard to case, and the reading of one of them.
// A directory is the one place names come from today; disk images and archives list the same way.
namespace zelv::files {

// ASCII letters in upper case: pictures copied from MSX disks come with names in either case, and
// the names an MSX writes have no other letters that fold.
constexpr char fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string folded(std::string_view name);

enum class EntryKind : std::uint8_t { regular, link, other, unknown };

struct ListedName {
  std::string folded;
  std::string name;
  EntryKind kind;
};

// A regular file, or a link whose target is gone (so that its failure is reported).
bool is_file(const std::string& directory, std::string_view name, EntryKind kind);
inline bool is_file(const std::string& directory, const ListedName& entry) {
  return is_file(directory, entry.name, entry.kind);
}

// Each name of the directory in the directory's own order, for a walk that keeps few of them;
// false when the directory cannot be read.
bool walk_directory(const std::string& directory,
                    const std::function<void(std::string_view name, EntryKind kind)>& visit);

// An entry inside a disk image or archive, read whole: a packed picture may be longer than any
// buffer. `found` false: no file lies there.
struct WholeEntry {
  bool found = false;
  std::vector<std::uint8_t> bytes;
};

// Files that hold directories of their own (disk images, archives), as the driver reads them. The
// file layer asks only where the system says a part of a path is no directory (ENOTDIR), so
// paths on disk cost nothing more.
class InnerTrees {
 public:
  virtual ~InnerTrees() = default;
  // Whether the regular file at `path` (on disk or inside one) is such a file.
  virtual bool holds_directory(const std::string& path) = 0;
  // The names of a directory inside one; nothing when the path leads into none.
  virtual std::optional<std::vector<ListedName>> names_in(const std::string& directory) = 0;
  // Reads a file inside one until `into` is full; nothing when the path leads into none.
  virtual std::optional<ReadCount> read(const std::string& path, std::span<std::uint8_t> into) = 0;
  // The file inside one whole, as far as it could be read (what went wrong with it has been
  // said); nothing when the path leads into none.
  virtual std::optional<WholeEntry> read_whole(const std::string&) { return std::nullopt; }
};

// One directory's names as they were when it was read. They are sorted (by folded name, then by
// name) only once a second question is asked: a run of one picture asks once, and sorting a
// large directory costs more than reading it.
class Listing {
 public:
  // Empty (and not readable) when the directory cannot be read.
  static Listing of_directory(const std::string& directory, InnerTrees* trees = nullptr);

  bool readable() const { return readable_; }
  std::span<const ListedName> names() const;
  // The names equal to `name` when case is not looked at, the exact one among them, in the
  // order of names().
  std::vector<ListedName> case_matches(std::string_view name) const;
  bool is_file(const ListedName& entry) const { return files::is_file(directory_, entry); }
  // Reads the entry until `into` is full or it ends.
  ReadCount read_entry(std::string_view name, std::span<std::uint8_t> into) const;
  const std::string& directory() const { return directory_; }

 private:
  void sort_names() const;

  std::string directory_;
  // Sorting is a cache of the same names: the answers are the same before and after it.
  mutable std::vector<ListedName> names_;
  mutable bool sorted_ = false;
  mutable bool asked_ = false;
  InnerTrees* trees_ = nullptr;
  bool readable_ = false;
};

// The listings of one run, each directory read once: a shell gives one name per file, and the run
// writes files beside its pictures, so reading again after each would make a run quadratic. A
// name that appears later is seen by the next run.
//
// A large directory is read only once a run has asked it several questions: until then each
// spelling of a short name is looked up on its own. A process per picture (`find -exec`, a
// thumbnailer) in a folder of thousands would otherwise read all of them for each picture.
class Listings {
 public:
  const Listing& of(const std::string& directory);
  // `name` itself when it is there, found with one lstat and no listing; else the names that
  // differ from it in case alone, as case_matches finds them.
  std::vector<ListedName> look_up(const std::string& directory, std::string_view name);
  // The names of `directory` that differ from `name` in case alone, the exact one among them, in
  // the order of a listing's names().
  std::vector<ListedName> case_matches(const std::string& directory, std::string_view name);
  // Each name of the directory, read afresh, also of one inside a disk image or archive.
  bool walk(const std::string& directory,
            const std::function<void(std::string_view name, EntryKind kind)>& visit);
  // Reads the file until `into` is full or it ends, also one inside a disk image or archive.
  ReadCount read_file(const std::string& path, std::span<std::uint8_t> into);

  void set_inner_trees(InnerTrees* trees) { trees_ = trees; }
  InnerTrees* inner_trees() const { return trees_; }

 private:
  std::optional<std::vector<ListedName>> looked_up_spellings(const std::string& directory,
                                                             std::string_view name);

  std::map<std::string, Listing> by_directory_;
  std::map<std::string, unsigned> spelled_questions_;
  InnerTrees* trees_ = nullptr;
};

}  // namespace zelv::files

#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "containers/container.hpp"
#include "files/directory_listing.hpp"
#include "screen/console.hpp"

namespace zelv::driver {

// Paths through disk images and archives: "dir/disk.dsk/SUB/A.SC5" is the entry SUB/A.SC5 of the
// image dir/disk.dsk, "a.zip/disk.dsk/A.SC5" one of an image inside an archive. The containers of
// the last path asked for stay open (one chain, the outermost first), so that a run through one
// container opens it once and memory holds no more than that chain. Registered with the run's
// `listings`, so that the file list and the palette lookup read them as directories.
class EntrySource final : public files::InnerTrees {
 public:
  EntrySource(files::Listings& listings, screen::Console& console);
  ~EntrySource() override;
  EntrySource(const EntrySource&) = delete;
  EntrySource& operator=(const EntrySource&) = delete;

  bool holds_directory(const std::string& path) override;
  std::optional<std::vector<files::ListedName>> names_in(const std::string& directory) override;
  std::optional<files::ReadCount> read(const std::string& path,
                                       std::span<std::uint8_t> into) override;
  std::optional<files::WholeEntry> read_whole(const std::string& path) override;

  // The entry's bytes (up to `limit`); nothing when the path leads into no container. What was
  // wrong with it has been said, naming it.
  std::optional<containers::EntryData> read_entry(const std::string& path, std::size_t limit);

  // Where a file named after an entry is written: beside the outermost container, in its
  // directory, never into it. Other paths stay as they are.
  std::string beside_container(const std::string& path) const;

 private:
  struct Level {
    std::string path;  // as this system names it, parts joined by one '/'
    std::unique_ptr<containers::Container> container;
  };
  struct Place {
    containers::Container* container;
    std::string inner;  // the path inside it, "" for its top
  };
  std::optional<Place> resolve(const std::string& path, bool directory_wanted);
  bool open_outer(const std::string& path);
  bool open_inner(std::size_t level, std::size_t index, const std::string& path);
  void report(const std::string& path, containers::ContainerError error);

  // What the containers inside one outermost container brought, each counted once.
  struct Brought {
    std::set<std::string> counted;
    std::size_t entries = 0;
    std::uint64_t bytes = 0;
  };
  std::map<std::string, Brought> brought_;

  files::Listings& listings_;
  screen::Console& console_;
  std::vector<Level> chain_;
  // The last entries read: a palette file is listed, and read, before the picture that reads it
  // again, and an archive read backwards starts again from its first header.
  std::deque<std::pair<std::string, containers::EntryData>> recent_;
  std::set<std::pair<std::string, containers::ContainerError>> reported_;
  std::unordered_set<std::string> none_;  // files on disk found to hold no directory
};

}  // namespace zelv::driver

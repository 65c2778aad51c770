#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "format/dump.hpp"
#include "format/run_length.hpp"

// Disk images and archives as directories: what is in them, and one entry's bytes at a time.
namespace zelv::containers {

// What went wrong in a container; the driver words it for the user.
enum class ContainerError : std::uint8_t {
  none,
  not_a_container,
  open_failed,
  read_failed,
  image_too_large,           // a disk image beyond the largest floppy
  truncated_image,           // a sector the parameter block promises lies past the file's end
  zero_sectors_per_cluster,  // no cluster can be found: only the root directory is listed
  cluster_out_of_range,      // a chain names a cluster the disk does not have
  cluster_chain_loop,        // a chain longer than the disk has clusters
  free_cluster_in_chain,     // a chain runs into a cluster marked free or bad
  directory_cycle,           // a directory that holds itself, an ancestor or another's clusters
  directory_too_deep,
  size_beyond_chain,  // a file longer than its clusters: cut to them
  too_many_entries,
  archive_damaged,
  archive_too_large,  // more bytes unpacked than the whole archive may give
  entry_too_large,    // larger than any picture: never read
  entry_size_wrong,   // the data is not as long as the entry said: cut
  entry_encrypted,
  not_a_file,  // a directory, link or device entry
  nesting_too_deep,
  out_of_memory,         // an allocation failed while listing or reading it
  nesting_too_much,      // the containers inside a container brought more than kNested* allow
  method_not_supported,  // packed by a method no library here decodes
  name_repeated,         // a file's name held twice: the later entry is the file
};

// The largest picture kind's dump with room for a run-length file; no picture is larger.
inline constexpr std::size_t kPictureEntryLimit = 128 * 1024;
static_assert(kPictureEntryLimit >= kImageBufferSize && kPictureEntryLimit >= kRunLengthFileLimit);
// The largest floppy (2.88 MB): a disk image is read whole, and never a larger one.
inline constexpr std::size_t kDiskImageLimit = 2880 * 1024;
// A container inside an archive is read into memory first: no larger than this.
inline constexpr std::size_t kInnerContainerLimit = 16 * 1024 * 1024;
// What one walk through an archive may unpack beyond its entries' own limits (headers, data
// passed over that no picture could be), and how many entries it may hold.
inline constexpr std::uint64_t kArchiveByteBudget = 64ull * 1024 * 1024;
// All that one walk may unpack, entries included: a bomb of many entries each within its own
// limit still ends (2 GiB is some 38,000 SCREEN 8 pictures).
inline constexpr std::uint64_t kArchiveWalkLimit = 2048ull * 1024 * 1024;
inline constexpr std::size_t kMaxEntries = 100000;
// Containers inside containers, the outermost counted as 1.
inline constexpr int kMaxNesting = 4;
// All that the containers inside one container on disk may bring together, however deep: a few
// KB of xz in xz in xz would otherwise list a million pictures.
inline constexpr std::size_t kNestedEntryLimit = kMaxEntries;
inline constexpr std::uint64_t kNestedByteLimit = kArchiveWalkLimit;
// The bytes `detect_container` looks at.
inline constexpr std::size_t kDetectBytes = 8192;

// A packed stream the first bytes do not tell (a bzip2 block is up to 900 KB, a noise picture
// barely packs) is opened whole to learn whether it holds an archive.
enum class ContainerKind : std::uint8_t { none, disk_image, archive, packed_stream };

// By content, never by name. A plain dump (0xFE or 0xFD with a sane header) is never one.
ContainerKind detect_container(std::span<const std::uint8_t> first_bytes, std::uint64_t size);

struct Entry {
  std::string name;  // the path inside the container, '/' between parts, bytes as stored
  std::uint64_t size = 0;
  bool directory = false;
  bool size_known = true;
  bool encrypted = false;
};

struct EntryData {
  std::vector<std::uint8_t> bytes;
  ContainerError error = ContainerError::none;
};

class Container {
 public:
  virtual ~Container() = default;
  // In the container's own order; a directory's entries after it, their names under its own.
  const std::vector<Entry>& entries() const { return entries_; }
  // The first thing wrong while listing; the entries found despite it stand.
  ContainerError listing_error() const { return listing_error_; }
  // Never reads an entry larger than `limit`; data beyond it is cut with an error.
  virtual EntryData read(std::size_t index, std::size_t limit = kPictureEntryLimit) = 0;
  // The last entry of that name. Names and directories are indexed at the first question,
  // once the listing is complete: a walk through 100,000 entries scans them once.
  std::optional<std::size_t> find(std::string_view name) const;

 protected:
  void note(ContainerError error) {
    if (listing_error_ == ContainerError::none) listing_error_ = error;
  }
  // A name held twice (as `tar -r` leaves it) is the later entry, as extracting leaves the
  // file; the earlier one is passed over, and that is said.
  void note_repeated_names() {
    std::unordered_set<std::string_view> files;
    for (const Entry& entry : entries_)
      if (!entry.directory && !files.insert(entry.name).second)
        return note(ContainerError::name_repeated);
  }
  std::vector<Entry> entries_;
  ContainerError listing_error_ = ContainerError::none;

 private:
  struct Index;
  const Index& index() const;
  friend std::vector<std::size_t> entries_in(const Container&, std::string_view,
                                             std::vector<std::string>*);
  mutable std::shared_ptr<const Index> index_;
};

struct Opened {
  std::unique_ptr<Container> container;
  ContainerError error = ContainerError::none;  // why there is none
};

Opened open_container(std::vector<std::uint8_t> bytes);
// An image read whole (up to kDiskImageLimit); an archive streamed from the file.
Opened open_container_file(const std::string& path);
// An entry that is itself a container, read into memory; `depth` is the outer one's (1 for a
// container on disk).
Opened open_inner_container(Container& outer, std::size_t index, int depth);

// The indices of the entries directly in `directory` ("" for the top), in the container's order;
// of entries of one name, the last only.
// Directories an archive only implies by its names are not entries: their names are returned in
// `implied`.
std::vector<std::size_t> entries_in(const Container& container, std::string_view directory,
                                    std::vector<std::string>* implied = nullptr);

}  // namespace zelv::containers

#include "containers/fat_image.hpp"

#include <algorithm>
#include <set>
#include <string>

namespace zelv::containers {
namespace {

std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}
bool power_of_two(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Sectors per cluster may be anything here: zero is reported when the disk is read.
std::optional<FatGeometry> from_parameter_block(std::span<const std::uint8_t> b) {
  if (b.size() < 512 || (b[0] != 0xEB && b[0] != 0xE9)) return std::nullopt;
  FatGeometry g;
  g.bytes_per_sector = le16(b, 11);
  g.sectors_per_cluster = b[13];
  g.reserved_sectors = le16(b, 14);
  g.fat_count = b[16];
  g.root_entries = le16(b, 17);
  g.total_sectors = le16(b, 19) != 0 ? le16(b, 19) : le32(b, 32);
  g.sectors_per_fat = le16(b, 22);
  const std::uint8_t media = b[21];
  const bool sane = power_of_two(g.bytes_per_sector) && g.bytes_per_sector >= 128 &&
                    g.bytes_per_sector <= 4096 && g.reserved_sectors >= 1 && g.fat_count >= 1 &&
                    g.fat_count <= 4 && g.root_entries >= 1 && g.sectors_per_fat >= 1 &&
                    g.total_sectors > g.reserved_sectors && (media == 0xF0 || media >= 0xF8);
  if (!sane) return std::nullopt;
  return g;
}

// MSX-DOS 1 left the boot sector's block out on some disks: the FAT's media byte names the disk.
std::optional<FatGeometry> from_media_byte(std::span<const std::uint8_t> b, std::uint64_t size) {
  if (b.size() < 515 || b[513] != 0xFF || b[514] != 0xFF) return std::nullopt;
  if (size == 360 * 1024 && b[512] == 0xF8) return FatGeometry{512, 2, 1, 2, 112, 720, 2};
  if (size == 720 * 1024 && b[512] == 0xF9) return FatGeometry{512, 2, 1, 2, 112, 1440, 3};
  return std::nullopt;
}

constexpr std::size_t kDirEntryBytes = 32;
constexpr int kMaxDepth = 32;

class FatImage final : public Container {
 public:
  FatImage(std::vector<std::uint8_t> image, const FatGeometry& g) : image_(std::move(image)) {
    const std::uint64_t sector = g.bytes_per_sector;
    fat_start_ = g.reserved_sectors * sector;
    root_start_ = fat_start_ + std::uint64_t{g.fat_count} * g.sectors_per_fat * sector;
    const std::uint64_t root_bytes = std::uint64_t{g.root_entries} * kDirEntryBytes;
    data_start_ = root_start_ + (root_bytes + sector - 1) / sector * sector;
    cluster_bytes_ = std::uint64_t{g.sectors_per_cluster} * sector;
    const std::uint64_t data_sectors =
        g.total_sectors > data_start_ / sector ? g.total_sectors - data_start_ / sector : 0;
    clusters_ = g.sectors_per_cluster == 0 ? 0 : data_sectors / g.sectors_per_cluster;
    fat16_ = clusters_ >= 4085;
    // The tables are sized by the clusters whose FAT entries the image holds, never by what its
    // parameter block claims (a 720 KB file may claim four billion): a chain of distinct
    // clusters is no longer than that and one more.
    const std::uint64_t fat_bytes = image_.size() > fat_start_ ? image_.size() - fat_start_ : 0;
    const std::uint64_t entries =
        fat16_ ? fat_bytes / 2 : (fat_bytes >= 2 ? (2 * fat_bytes - 3) / 3 + 1 : 0);
    held_ = std::min(clusters_ + 2, entries);
    if (held_ < clusters_ + 2) note(ContainerError::truncated_image);
    if (g.sectors_per_cluster == 0) note(ContainerError::zero_sectors_per_cluster);
    list_directory(root_start_, root_bytes, "", 0);
  }

  EntryData read(std::size_t index, std::size_t limit) override {
    EntryData out;
    if (index >= entries_.size() || entries_[index].directory) {
      out.error = ContainerError::not_a_file;
      return out;
    }
    const std::uint64_t size = entries_[index].size;
    if (size > limit) {
      out.error = ContainerError::entry_too_large;
      return out;
    }
    std::vector<std::uint32_t> chain;
    out.error = walk_chain(first_cluster_[index], chain);
    if (!cluster_bytes_) out.error = ContainerError::zero_sectors_per_cluster;
    out.bytes.reserve(size);
    for (const std::uint32_t cluster : chain) {
      if (out.bytes.size() >= size) break;
      const std::uint64_t at = cluster_offset(cluster);
      const std::uint64_t want = std::min<std::uint64_t>(cluster_bytes_, size - out.bytes.size());
      if (at + want > image_.size()) {
        out.error = ContainerError::truncated_image;
        break;
      }
      out.bytes.insert(out.bytes.end(), image_.begin() + static_cast<std::ptrdiff_t>(at),
                       image_.begin() + static_cast<std::ptrdiff_t>(at + want));
    }
    return out;
  }

 private:
  std::uint64_t cluster_offset(std::uint32_t cluster) const {
    return data_start_ + std::uint64_t{cluster - 2} * cluster_bytes_;
  }

  // The FAT's entry for `cluster`, from the first FAT; nullopt past the image's end.
  std::optional<std::uint32_t> fat_entry(std::uint32_t cluster) const {
    const std::uint64_t at = fat_start_ + (fat16_ ? cluster * 2ull : cluster * 3ull / 2);
    if (at + 2 > image_.size()) return std::nullopt;
    const std::uint32_t pair = le16(image_, static_cast<std::size_t>(at));
    if (fat16_) return pair;
    return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
  }

  bool end_mark(std::uint32_t value) const { return value >= (fat16_ ? 0xFFF8u : 0xFF8u); }

  // Every cluster of a file or directory, at most as many as the disk has.
  ContainerError walk_chain(std::uint32_t first, std::vector<std::uint32_t>& chain) const {
    if (first == 0) return ContainerError::none;  // an empty file
    if (!cluster_bytes_) return ContainerError::zero_sectors_per_cluster;
    std::uint32_t cluster = first;
    while (true) {
      if (cluster < 2 || cluster >= clusters_ + 2) return ContainerError::cluster_out_of_range;
      if (chain.size() >= std::min(clusters_, held_ + 1)) return ContainerError::cluster_chain_loop;
      chain.push_back(cluster);
      const std::optional<std::uint32_t> next = fat_entry(cluster);
      if (!next) return ContainerError::truncated_image;
      if (end_mark(*next)) return ContainerError::none;
      if (*next == 0 || *next == (fat16_ ? 0xFFF7u : 0xFF7u))
        return ContainerError::free_cluster_in_chain;
      cluster = *next;
    }
  }

  static std::string short_name(std::span<const std::uint8_t> e) {
    auto trimmed = [](std::span<const std::uint8_t> part) {
      std::size_t n = part.size();
      while (n > 0 && part[n - 1] == ' ') --n;
      return std::string(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(n));
    };
    std::string name = trimmed(e.subspan(0, 8));
    if (!name.empty() && static_cast<std::uint8_t>(name[0]) == 0x05) name[0] = '\xE5';
    const std::string ext = trimmed(e.subspan(8, 3));
    return ext.empty() ? name : name + "." + ext;
  }

  // Returns false at the directory's end mark.
  bool take_entry(std::span<const std::uint8_t> e, const std::string& prefix, int depth) {
    if (e[0] == 0) return false;
    const std::uint8_t attributes = e[11];
    if (e[0] == 0xE5 || (attributes & 0x0F) == 0x0F || (attributes & 0x08)) return true;
    const std::string name = short_name(e);
    if (name == "." || name == ".." || name.empty()) return true;
    Entry entry;
    entry.name = prefix + name;
    entry.directory = (attributes & 0x10) != 0;
    const std::uint32_t first = le16(e, 26);
    entries_.push_back(entry);
    first_cluster_.push_back(first);
    if (entry.directory) {
      list_subdirectory(first, entry.name + "/", depth + 1);
    } else {
      bound_size_by_chain(entries_.size() - 1, le32(e, 28));
    }
    return true;
  }

  void bound_size_by_chain(std::size_t index, std::uint32_t declared) {
    const ChainSummary chain = summary(first_cluster_[index]);
    if (chain.error != ContainerError::none) note(chain.error);
    std::uint64_t size = declared;
    if (cluster_bytes_ && chain.clusters * cluster_bytes_ < size) {
      if (chain.error == ContainerError::none) note(ContainerError::size_beyond_chain);
      size = chain.clusters * cluster_bytes_;
    }
    entries_[index].size = size;
  }

  struct ChainSummary {
    std::uint64_t clusters = 0;
    ContainerError error = ContainerError::none;
  };

  // Once for each first cluster: many entries naming one long chain cost one walk.
  ChainSummary summary(std::uint32_t first) {
    if (first < 2 || first >= held_) {
      std::vector<std::uint32_t> chain;
      const ContainerError error = walk_chain(first, chain);
      return {chain.size(), error};
    }
    if (summaries_.empty()) summaries_.resize(held_);
    auto& known = summaries_[first];
    if (!known) {
      std::vector<std::uint32_t> chain;
      const ContainerError error = walk_chain(first, chain);
      known = ChainSummary{chain.size(), error};
    }
    return *known;
  }

  // False where the directory ends here: its end mark, or nothing more can be read.
  bool list_directory(std::uint64_t start, std::uint64_t bytes, const std::string& prefix,
                      int depth) {
    const std::uint64_t end = start + bytes;
    for (std::uint64_t at = start; at < end; at += kDirEntryBytes) {
      if (at + kDirEntryBytes > image_.size()) {
        note(ContainerError::truncated_image);
        return false;
      }
      if (entries_.size() >= kMaxEntries) {
        note(ContainerError::too_many_entries);
        return false;
      }
      const auto e = std::span<const std::uint8_t>(image_).subspan(at, kDirEntryBytes);
      if (!take_entry(e, prefix, depth)) return false;
    }
    return true;
  }

  // A directory whose clusters were met already holds itself or an ancestor, or shares another's:
  // it is listed only up to the first such cluster.
  void list_subdirectory(std::uint32_t first, const std::string& prefix, int depth) {
    if (depth > kMaxDepth) return note(ContainerError::directory_too_deep);
    std::vector<std::uint32_t> chain;
    const ContainerError error = walk_chain(first, chain);
    if (error != ContainerError::none) note(error);
    const std::size_t fresh = mark_listed(chain);
    if (fresh < chain.size()) note(ContainerError::directory_cycle);
    for (std::size_t i = 0; i < fresh; ++i)
      if (!list_directory(cluster_offset(chain[i]), cluster_bytes_, prefix, depth)) break;
  }

  // How many clusters from the chain's start had not been listed yet; those are marked.
  std::size_t mark_listed(const std::vector<std::uint32_t>& chain) {
    if (listed_.empty()) listed_.assign(held_, false);
    std::size_t fresh = 0;
    // Only a chain's last cluster may lie past the FAT the image holds.
    auto first_time = [&](std::uint32_t cluster) {
      if (cluster >= listed_.size()) return listed_beyond_.insert(cluster).second;
      if (listed_[cluster]) return false;
      listed_[cluster] = true;
      return true;
    };
    while (fresh < chain.size() && first_time(chain[fresh])) ++fresh;
    return fresh;
  }

  std::vector<std::uint8_t> image_;
  std::uint64_t fat_start_ = 0, root_start_ = 0, data_start_ = 0, cluster_bytes_ = 0;
  std::uint64_t clusters_ = 0;
  std::uint64_t held_ = 0;  // cluster numbers below this have their FAT entries in the image
  bool fat16_ = false;
  std::vector<std::uint32_t> first_cluster_;
  std::vector<bool> listed_;
  std::set<std::uint32_t> listed_beyond_;
  std::vector<std::optional<ChainSummary>> summaries_;
};

}  // namespace

std::optional<FatGeometry> fat_geometry(std::span<const std::uint8_t> first_bytes,
                                        std::uint64_t size) {
  if (auto g = from_parameter_block(first_bytes)) return g;
  return from_media_byte(first_bytes, size);
}

std::unique_ptr<Container> open_fat_image(std::vector<std::uint8_t> image,
                                          const FatGeometry& geometry) {
  return std::make_unique<FatImage>(std::move(image), geometry);
}

}  // namespace zelv::containers

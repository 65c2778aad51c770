#include "containers/archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "containers/archive_handle.hpp"
#include "containers/archive_names.hpp"
#include "containers/kept_entries.hpp"
#include "containers/lha_archive.hpp"

namespace zelv::containers {
namespace {

// Long names in a packed stream can be worth more than their bytes: the listing keeps this many.
constexpr std::size_t kListingNameBytes = 16 * 1024 * 1024;

class ArchiveContainer final : public Container {
 public:
  ArchiveContainer(std::vector<std::uint8_t> bytes, int fd) : bytes_(std::move(bytes)), fd_(fd) {}
  ~ArchiveContainer() override {
    handle_.reset();
    if (fd_ >= 0) ::close(fd_);
  }
  ArchiveContainer(const ArchiveContainer&) = delete;
  ArchiveContainer& operator=(const ArchiveContainer&) = delete;

  // False where the archive cannot be read at all.
  bool list() {
    const Utf8Names names;
    if (!restart()) return false;
    while (true) {
      archive_entry* header = nullptr;
      const int r = archive_read_next_header(handle_.get(), &header);
      if (r == ARCHIVE_EOF) break;
      if (r < ARCHIVE_WARN)  // a 7z whose names are encrypted too
        return stop(archive_read_has_encrypted_entries(handle_.get()) > 0
                        ? ContainerError::entry_encrypted
                        : ContainerError::archive_damaged);
      if (++ordinal_next_ > kMaxEntries) return stop(ContainerError::too_many_entries);
      if (over_budget()) return stop(ContainerError::archive_too_large);
      const bool taken = take(header, ordinal_next_ - 1);
      if (name_bytes_ > kListingNameBytes) return stop(ContainerError::too_many_entries);
      const ContainerError passed =
          pass_data(header, taken ? std::optional(entries_.size() - 1) : std::nullopt);
      if (passed != ContainerError::none) return stop(passed);
    }
    handle_.reset();
    note_repeated_names();
    return true;
  }

  EntryData read(std::size_t index, std::size_t limit) override {
    const Utf8Names names;
    EntryData out;
    out.error = refusal(index, limit);
    if (out.error != ContainerError::none) return out;
    if (kept_[index] && (limit < kKeptEntryBytes || kept_[index]->length < kKeptEntryBytes))
      if (kept_data_.read_entry(entries_[index], *kept_[index], limit, out)) return out;
    if (ordinals_[index] < furthest_) out_of_order_ = true;
    furthest_ = std::max(furthest_, ordinals_[index]);
    out.error = seek_to(ordinals_[index]);
    if (out.error != ContainerError::none) return out;
    out.error = read_data(entries_[index], limit, out.bytes);
    delivered_[index] = true;
    return out;
  }

 private:
  bool restart() {
    ordinal_next_ = 0;
    counted_ = 0;
    shown_ = 0;
    return open_handle();
  }

  bool open_handle() {
    handle_ = new_handle(formats_);
    int r;
    if (fd_ >= 0) {
      if (::lseek(fd_, 0, SEEK_SET) != 0) return false;
      r = archive_read_open_fd(handle_.get(), fd_, 64 * 1024);
    } else {
      r = archive_read_open_memory(handle_.get(), bytes_.data(), bytes_.size());
    }
    if (r != ARCHIVE_OK) handle_.reset();
    return handle_ != nullptr;
  }

 public:
  // A packed stream of no archive unpacked whole: a disk image, or nothing.
  Opened packed_disk() {
    const Utf8Names names;
    formats_ = Formats::raw;
    if (!open_handle()) return {nullptr, ContainerError::not_a_container};
    return packed_disk_image(handle_.get());
  }

 private:
  // The listing ends here; what was found stands.
  bool stop(ContainerError error) {
    note(error);
    handle_.reset();
    return true;
  }

  // Whether the header became an entry.
  bool take(archive_entry* header, std::size_t ordinal) {
    const auto type = archive_entry_filetype(header);
    if (type != AE_IFREG && type != AE_IFDIR) return false;
    std::string name;
    if (archive_format(handle_.get()) == ARCHIVE_FORMAT_LHA && archive_entry_pathname_w(header))
      name = lha_name(archive_entry_pathname_w(header));
    else if (const char* p = archive_entry_pathname(header))
      name = p;
    name = tidy(std::move(name));
    if (name.empty()) return false;
    name_bytes_ += name.size();
    Entry entry;
    entry.name = std::move(name);
    entry.directory = type == AE_IFDIR;
    entry.size_known = archive_entry_size_is_set(header) != 0;
    entry.size = entry.size_known ? static_cast<std::uint64_t>(archive_entry_size(header)) : 0;
    entry.encrypted = archive_entry_is_encrypted(header) != 0;
    entries_.push_back(std::move(entry));
    ordinals_.push_back(ordinal);
    kept_.emplace_back();
    delivered_.push_back(false);
    return true;
  }

  // The data of an entry that may be a picture is bounded by the entry itself: only what lies
  // beyond that counts against the budget.
  static std::uint64_t allowance(archive_entry* header) {
    if (archive_entry_filetype(header) != AE_IFREG || archive_entry_is_encrypted(header)) return 0;
    if (!archive_entry_size_is_set(header)) return kPictureEntryLimit;
    return std::min<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(header), 0),
                                   kPictureEntryLimit);
  }

  bool over_budget() const {
    return unpacked() > kArchiveByteBudget || counted_ + shown_ > kArchiveWalkLimit;
  }

  // Everything else a packed stream is unpacked to, headers too, counts.
  std::uint64_t unpacked() const {
    archive* a = handle_.get();
    const la_int64_t all = archive_filter_count(a) > 1 ? archive_filter_bytes(a, 0) : 0;
    const auto stream = static_cast<std::uint64_t>(std::max<la_int64_t>(all, 0));
    return std::max(counted_, stream > shown_ ? stream - shown_ : 0);
  }

  // Skipping seeks where the format lets it; through a packed stream or a 7z block it unpacks,
  // and what it unpacks is kept. Where skipping seeks, an entry is unpacked to be kept only once
  // the walk has gone back behind the stream, and only one that may be a picture and was not
  // read yet.
  ContainerError pass_data(archive_entry* header, std::optional<std::size_t> entry) {
    archive* a = handle_.get();
    const bool unpacks = archive_filter_count(a) > 1 || archive_format(a) == ARCHIVE_FORMAT_7ZIP;
    std::optional<std::uint64_t> at;
    if (entry && !kept_[*entry] && !delivered_[*entry] && keepable(entries_[*entry], unpacks))
      at = kept_data_.room(kKeptEntryBytes);
    if (!unpacks && !at)
      return archive_read_data_skip(a) == ARCHIVE_OK ? ContainerError::none
                                                     : ContainerError::archive_damaged;
    return unpack(header, at ? entry : std::nullopt, at.value_or(0));
  }

  // The header's data unpacked, and kept at `at` as the data of `kept_as` where that is given.
  ContainerError unpack(archive_entry* header, std::optional<std::size_t> kept_as,
                        std::uint64_t at) {
    archive* a = handle_.get();
    std::uint64_t allowance = this->allowance(header);
    Kept kept{at, 0, false};
    while (true) {
      const void* block = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      const int r = archive_read_data_block(a, &block, &size, &offset);
      if (r == ARCHIVE_EOF || r < ARCHIVE_WARN) {  // a damaged entry: the next may do
        kept.damaged = r != ARCHIVE_EOF;
        if (kept_as && kept_data_.good()) {
          kept_data_.taken(kept.at + kept.length);
          kept_[*kept_as] = kept;
        }
        return ContainerError::none;
      }
      if (kept_as) kept_data_.keep(kept, offset, block, size);
      const std::uint64_t free = std::min<std::uint64_t>(size, allowance);
      allowance -= free;
      shown_ += free;
      counted_ += size - free;
      if (over_budget()) return ContainerError::archive_too_large;
    }
  }

  // Through a packed stream anything that may be read is kept, as it is unpacked anyway; else
  // only an entry of a picture's size, whose reading costs no more than the read asked for.
  bool keepable(const Entry& entry, bool unpacks) const {
    if (entry.directory || entry.encrypted) return false;
    if (unpacks) return !entry.size_known || entry.size < kKeptEntryBytes;
    return out_of_order_ && entry.size_known && entry.size <= kPictureEntryLimit;
  }

  ContainerError refusal(std::size_t index, std::size_t limit) const {
    if (index >= entries_.size() || entries_[index].directory) return ContainerError::not_a_file;
    if (entries_[index].encrypted) return ContainerError::entry_encrypted;
    if (entries_[index].size_known && entries_[index].size > limit)
      return ContainerError::entry_too_large;
    return ContainerError::none;
  }

  ContainerError seek_to(std::size_t ordinal) {
    if (!handle_ || ordinal_next_ > ordinal) {
      if (!restart()) return ContainerError::open_failed;
    }
    while (true) {
      archive_entry* header = nullptr;
      const int r = archive_read_next_header(handle_.get(), &header);
      if (r < ARCHIVE_WARN || r == ARCHIVE_EOF) {
        handle_.reset();
        return ContainerError::archive_damaged;
      }
      if (over_budget()) {
        handle_.reset();
        return ContainerError::archive_too_large;
      }
      const std::size_t passing = ordinal_next_++;
      if (passing == ordinal) return ContainerError::none;
      const ContainerError passed = pass_data(header, entry_at(passing));
      if (passed != ContainerError::none) {
        handle_.reset();
        return passed;
      }
    }
  }

  // Reads one byte past the bound to know whether there was more; a read broken off leaves the
  // stream mid-entry, so the next read starts again. Asked for and bounded by `limit`, the data
  // is not counted against the budget.
  ContainerError read_data(const Entry& entry, std::size_t limit, std::vector<std::uint8_t>& out) {
    const std::size_t want =
        entry.size_known ? static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, limit))
                         : limit;
    out.resize(want + 1);
    std::size_t got = 0;
    while (got < out.size()) {
      const la_ssize_t n = archive_read_data(handle_.get(), out.data() + got, out.size() - got);
      if (n < 0) {
        out.resize(got);
        handle_.reset();
        return ContainerError::archive_damaged;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
      shown_ += static_cast<std::size_t>(n);
    }
    if (got > want) {
      out.resize(want);
      handle_.reset();
      return entry.size_known ? ContainerError::entry_size_wrong : ContainerError::entry_too_large;
    }
    out.resize(got);
    if (entry.size_known && got != entry.size) return ContainerError::entry_size_wrong;
    return ContainerError::none;
  }

  // The entry of the header at `ordinal`, if it is one.
  std::optional<std::size_t> entry_at(std::size_t ordinal) const {
    const auto found = std::lower_bound(ordinals_.begin(), ordinals_.end(), ordinal);
    if (found == ordinals_.end() || *found != ordinal) return std::nullopt;
    return static_cast<std::size_t>(found - ordinals_.begin());
  }

  std::vector<std::uint8_t> bytes_;
  int fd_ = -1;
  Handle handle_;
  Formats formats_ = Formats::archives;
  std::vector<std::size_t> ordinals_;  // each entry's place among the archive's headers
  std::vector<std::optional<Kept>> kept_;
  // Read from the stream already: the walk asks for each entry once, so it is not kept.
  std::vector<bool> delivered_;
  KeptData kept_data_;
  std::size_t furthest_ = 0;  // the furthest header read
  bool out_of_order_ = false;
  std::size_t ordinal_next_ = 0;
  // In this walk: unpacked data counted against the budget, and data of entries bounded by
  // their own limit.
  std::uint64_t counted_ = 0;
  std::uint64_t shown_ = 0;
  std::size_t name_bytes_ = 0;
};

Opened opened(std::unique_ptr<ArchiveContainer> container) {
  if (!container->list()) return container->packed_disk();
  return {std::move(container), ContainerError::none};
}

}  // namespace

bool archive_recognised(std::span<const std::uint8_t> first_bytes) {
  if (lha_recognised(first_bytes)) return true;
  const Utf8Names names;
  const Handle a = new_handle();
  return archive_read_open_memory(a.get(), first_bytes.data(), first_bytes.size()) == ARCHIVE_OK;
}

Opened open_archive_memory(std::vector<std::uint8_t> bytes) {
  if (lha_recognised(std::span(bytes).first(std::min(bytes.size(), kDetectBytes))))
    return open_lha_memory(std::move(bytes));
  return opened(std::make_unique<ArchiveContainer>(std::move(bytes), -1));
}

Opened open_archive_fd(int fd) {
  std::vector<std::uint8_t> start(kDetectBytes);
  std::size_t got = 0;
  while (got < start.size()) {
    const ssize_t n = ::pread(fd, start.data() + got, start.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  start.resize(got);
  if (lha_recognised(start)) return open_lha_fd(fd);
  return opened(std::make_unique<ArchiveContainer>(std::vector<std::uint8_t>{}, fd));
}

}  // namespace zelv::containers

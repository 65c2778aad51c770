#include "containers/archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "containers/fat_image.hpp"
#include "containers/lha_archive.hpp"

namespace zelv::containers {
namespace {

// libarchive turns names into the locale's characters: under UTF-8 they come out as the
// archive's own bytes, or as UTF-8 where the archive says what its names are. Per thread, so
// that the program's own locale is never changed.
class Utf8Names {
 public:
  Utf8Names() : previous_(utf8() ? ::uselocale(utf8()) : nullptr) {}
  ~Utf8Names() {
    if (previous_) ::uselocale(previous_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  static locale_t utf8() {
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C.UTF-8", locale_t{});
    return locale;
  }
  locale_t previous_;
};

struct FreeArchive {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Handle = std::unique_ptr<archive, FreeArchive>;

// LHA names take a path through wide characters that refuses Shift-JIS: read as Latin-1, each
// byte comes back as one wide character.
// Every archive format, or the packed stream's bytes as one entry, which may be a disk image.
enum class Formats : std::uint8_t { archives, raw };

Handle new_handle(Formats formats = Formats::archives) {
  Handle a(archive_read_new());
  archive_read_support_filter_gzip(a.get());
  archive_read_support_filter_bzip2(a.get());
  archive_read_support_filter_xz(a.get());
  archive_read_support_filter_lzma(a.get());
  if (formats == Formats::raw) {
    archive_read_support_format_raw(a.get());
    return a;
  }
  archive_read_support_format_lha(a.get());
  archive_read_support_format_zip(a.get());
  archive_read_support_format_7zip(a.get());
  archive_read_support_format_tar(a.get());
  archive_read_set_format_option(a.get(), "lha", "hdrcharset", "ISO-8859-1");
  return a;
}

bool sjis_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The header's bytes again. libarchive made DOS's '\' a '/', also where it was the second byte
// of a Shift-JIS character: no '/' can be one, so those are put back.
std::string lha_name(const wchar_t* wide) {
  std::string out;
  bool bytes = true;
  for (const wchar_t* w = wide; *w; ++w) bytes = bytes && static_cast<std::uint32_t>(*w) < 256;
  if (!bytes) {  // a header that stores its names as UTF-16
    for (const wchar_t* w = wide; *w; ++w) append_utf8(out, static_cast<std::uint32_t>(*w));
    return out;
  }
  for (const wchar_t* w = wide; *w; ++w) {
    const auto c = static_cast<unsigned char>(*w);
    out += static_cast<char>(c);
    if (sjis_lead(c) && w[1]) {
      ++w;
      out += *w == L'/' ? '\\' : static_cast<char>(static_cast<unsigned char>(*w));
    }
  }
  return out;
}

// Without "./" before it or '/' after a directory's name.
std::string tidy(std::string name) {
  while (name.starts_with("./")) name.erase(0, 2);
  while (name.starts_with('/')) name.erase(0, 1);
  while (name.ends_with('/')) name.pop_back();
  return name == "." ? std::string() : name;
}

// Long names in a packed stream can be worth more than their bytes: the listing keeps this many.
constexpr std::size_t kListingNameBytes = 16 * 1024 * 1024;

// What an entry is kept to: one byte past the largest read tells that there was more.
constexpr std::uint64_t kKeptEntryBytes = kInnerContainerLimit + 1;

// Entries' data once unpacked, in an unlinked file of its own rather than in memory (30,000
// pictures are some 1.5 GB): a walk in another order than the archive's unpacks none twice. A
// file that cannot be made or written keeps nothing more; the archive is then read again.
class KeptData {
 public:
  KeptData() = default;
  ~KeptData() {
    if (fd_ >= 0) ::close(fd_);
  }
  KeptData(const KeptData&) = delete;
  KeptData& operator=(const KeptData&) = delete;

  // Where an entry's data may begin, if this many more bytes may still be kept.
  std::optional<std::uint64_t> room(std::uint64_t bytes) {
    if (failed_ || end_ + bytes > kArchiveWalkLimit || !open()) return std::nullopt;
    return end_;
  }
  bool write(std::uint64_t at, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0 && !failed_) {
      const ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed_ = true;
        break;
      }
      bytes += n;
      at += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return !failed_;
  }
  void taken(std::uint64_t end) { end_ = std::max(end_, end); }
  bool good() const { return !failed_; }
  bool read(std::uint64_t at, std::uint8_t* into, std::size_t size) const {
    while (size > 0) {
      const ssize_t n = ::pread(fd_, into, size, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      into += n;
      at += static_cast<std::uint64_t>(n);
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  bool open() {
    if (fd_ >= 0) return true;
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp && *tmp ? tmp : "/tmp";
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      std::string name = dir + "/zelv-kept-XXXXXX";
      fd_ = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd_ >= 0) ::unlink(name.c_str());
    }
    failed_ = fd_ < 0;
    return !failed_;
  }

  int fd_ = -1;
  bool failed_ = false;
  std::uint64_t end_ = 0;
};

// An entry's data as unpacked: all of it, or kKeptEntryBytes where there was more.
struct Kept {
  std::uint64_t at = 0;
  std::uint64_t length = 0;
  bool damaged = false;  // the data broke off after `length` bytes
};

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
      if (from_kept(entries_[index], *kept_[index], limit, out)) return out;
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
    archive_entry* header = nullptr;
    if (!open_handle() || archive_filter_count(handle_.get()) <= 1 ||
        archive_read_next_header(handle_.get(), &header) != ARCHIVE_OK)
      return {nullptr, ContainerError::not_a_container};
    std::vector<std::uint8_t> image(kDiskImageLimit + 1);
    std::size_t got = 0;
    while (got < image.size()) {
      const la_ssize_t n = archive_read_data(handle_.get(), image.data() + got, image.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    image.resize(got);
    const auto geometry = fat_geometry(image, image.size());
    if (!geometry) return {nullptr, ContainerError::not_a_container};
    if (image.size() > kDiskImageLimit) return {nullptr, ContainerError::image_too_large};
    return {open_fat_image(std::move(image), *geometry), ContainerError::none};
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
    std::uint64_t allowance = this->allowance(header);
    Kept kept{at.value_or(0), 0, false};
    while (true) {
      const void* block = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      const int r = archive_read_data_block(a, &block, &size, &offset);
      if (r == ARCHIVE_EOF || r < ARCHIVE_WARN) {  // a damaged entry: the next may do
        kept.damaged = r != ARCHIVE_EOF;
        if (at && kept_data_.good()) {
          kept_data_.taken(kept.at + kept.length);
          kept_[*entry] = kept;
        }
        return ContainerError::none;
      }
      if (at && offset >= 0 && static_cast<std::uint64_t>(offset) < kKeptEntryBytes) {
        const auto from = static_cast<std::uint64_t>(offset);
        const std::size_t part =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, kKeptEntryBytes - from));
        kept_data_.write(kept.at + from, block, part);
        kept.length = std::max(kept.length, from + part);
      }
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

  // As `read_data` would have read it: false where the kept file cannot be read back.
  bool from_kept(const Entry& entry, const Kept& kept, std::size_t limit, EntryData& out) const {
    const std::uint64_t want =
        entry.size_known ? std::min<std::uint64_t>(entry.size, limit) : limit;
    const bool more = kept.length > want;
    out.bytes.resize(static_cast<std::size_t>(more ? want : kept.length));
    if (!kept_data_.read(kept.at, out.bytes.data(), out.bytes.size())) {
      out.bytes.clear();
      return false;
    }
    if (more)
      out.error =
          entry.size_known ? ContainerError::entry_size_wrong : ContainerError::entry_too_large;
    else if (kept.damaged)
      out.error = ContainerError::archive_damaged;
    else if (entry.size_known && kept.length != entry.size)
      out.error = ContainerError::entry_size_wrong;
    return true;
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

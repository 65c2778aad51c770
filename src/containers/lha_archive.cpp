#include "containers/lha_archive.hpp"

#include <lhasa.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "containers/archive_names.hpp"
#include "containers/lha_names.hpp"

namespace zelv::containers {
namespace {

// Long names can be worth more than their bytes: the listing keeps this many.
constexpr std::size_t kListingNameBytes = 16 * 1024 * 1024;

// The archive's bytes from `at` on, from memory or a descriptor, as liblhasa asks for them.
struct Source {
  const std::uint8_t* bytes = nullptr;
  int fd = -1;
  std::uint64_t size = 0;
};

// liblhasa asks for a few bytes at a time: a file is read in blocks.
struct Cursor {
  static constexpr std::size_t kBlock = 64 * 1024;

  const Source* source;
  std::uint64_t at;
  bool failed = false;  // a read of the file failed: what follows is not the archive's
  std::vector<std::uint8_t> block{};
  std::uint64_t block_at = 0;

  static int read(void* handle, void* buf, std::size_t len) {
    auto* c = static_cast<Cursor*>(handle);
    if (c->at >= c->source->size) return 0;
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(len, c->source->size - c->at));
    if (c->source->bytes) {
      std::memcpy(buf, c->source->bytes + c->at, n);
      c->at += n;
      return static_cast<int>(n);
    }
    std::size_t got = 0;
    while (got < n) {
      if (c->at < c->block_at || c->at >= c->block_at + c->block.size()) {
        if (!c->fill()) break;
      }
      const std::size_t from = static_cast<std::size_t>(c->at - c->block_at);
      const std::size_t part = std::min(n - got, c->block.size() - from);
      std::memcpy(static_cast<std::uint8_t*>(buf) + got, c->block.data() + from, part);
      got += part;
      c->at += part;
    }
    return c->failed && got == 0 ? -1 : static_cast<int>(got);
  }
  static int skip(void* handle, std::size_t bytes) {
    auto* c = static_cast<Cursor*>(handle);
    if (bytes > c->source->size - std::min(c->at, c->source->size)) return 0;
    c->at += bytes;
    return 1;
  }

 private:
  bool fill() {
    block.resize(kBlock);
    block_at = at;
    std::size_t got = 0;
    while (got < block.size()) {
      const ssize_t r =
          ::pread(source->fd, block.data() + got, block.size() - got, static_cast<off_t>(at + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        failed = r < 0;
        break;
      }
      got += static_cast<std::size_t>(r);
    }
    block.resize(got);
    return got > 0;
  }
};

constexpr LHAInputStreamType kCursorType{Cursor::read, Cursor::skip, nullptr};

struct FreeDecoder {
  void operator()(LHADecoder* d) const { lha_decoder_free(d); }
};

// An entry's packed data, no more, for its decoder.
struct Packed {
  Cursor* cursor;
  std::uint64_t left;

  static std::size_t read(void* buf, std::size_t len, void* data) {
    auto* p = static_cast<Packed*>(data);
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(len, p->left));
    if (n == 0) return 0;
    const int got = Cursor::read(p->cursor, buf, n);
    if (got <= 0) return 0;
    p->left -= static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }
};

struct FreeStream {
  void operator()(LHAInputStream* s) const { lha_input_stream_free(s); }
};
struct FreeReader {
  void operator()(LHAReader* r) const { lha_reader_free(r); }
};

// A reader over the archive from `cursor`'s place; the cursor outlives it.
struct Reader {
  std::unique_ptr<LHAInputStream, FreeStream> stream;
  std::unique_ptr<LHAReader, FreeReader> reader;

  explicit Reader(Cursor& cursor)
      : stream(lha_input_stream_new(&kCursorType, &cursor)),
        reader(stream ? lha_reader_new(stream.get()) : nullptr) {
    if (reader) lha_reader_set_dir_policy(reader.get(), LHA_READER_DIR_PLAIN);
  }
  LHAFileHeader* next() { return reader ? lha_reader_next_file(reader.get()) : nullptr; }
};

bool is_directory(const LHAFileHeader& h) {
  return std::strncmp(h.compress_method, LHA_COMPRESS_TYPE_DIR, 5) == 0;
}

class LhaContainer final : public Container {
 public:
  LhaContainer(std::vector<std::uint8_t> bytes, int fd, std::uint64_t size)
      : bytes_(std::move(bytes)), fd_(fd) {
    source_.bytes = fd_ < 0 ? bytes_.data() : nullptr;
    source_.fd = fd_;
    source_.size = fd_ < 0 ? bytes_.size() : size;
  }
  ~LhaContainer() override {
    if (fd_ >= 0) ::close(fd_);
  }
  LhaContainer(const LhaContainer&) = delete;
  LhaContainer& operator=(const LhaContainer&) = delete;

  // False where no header is found at all.
  bool list() {
    Cursor cursor{&source_, 0};
    Reader reader(cursor);
    std::uint64_t expected_end = 0;  // where the next header should begin
    std::size_t headers = 0, name_bytes = 0;
    while (LHAFileHeader* h = reader.next()) {
      if (++headers > kMaxEntries) {
        note(ContainerError::too_many_entries);
        return true;
      }
      const std::uint64_t start = cursor.at - std::min<std::uint64_t>(cursor.at, h->raw_data_len);
      expected_end = cursor.at + h->compressed_length;
      const bool symlink = h->symlink_target != nullptr;
      std::string name = tidy(stored_name(*h));
      if (symlink || name.empty()) continue;
      name_bytes += name.size();
      if (name_bytes > kListingNameBytes) {
        note(ContainerError::too_many_entries);
        return true;
      }
      Entry entry;
      entry.name = std::move(name);
      entry.directory = is_directory(*h);
      entry.size = entry.directory ? 0 : h->length;
      entries_.push_back(std::move(entry));
      places_.push_back({start, h->raw_data_len, h->compressed_length, h->crc,
                         std::string(h->compress_method, 5)});
    }
    if (headers == 0) return false;
    note_repeated_names();
    // An archive ends at a zero byte or at the file's end; anything else is a header that
    // could not be read.
    if (cursor.failed) {
      note(ContainerError::read_failed);
    } else if (expected_end < source_.size) {
      std::uint8_t mark = 1;
      Cursor at_end{&source_, expected_end};
      if (Cursor::read(&at_end, &mark, 1) != 1 || mark != 0) note(ContainerError::archive_damaged);
    } else if (expected_end > source_.size) {
      note(ContainerError::archive_damaged);
    }
    return true;
  }

  EntryData read(std::size_t index, std::size_t limit) override {
    EntryData out;
    if (index >= entries_.size() || entries_[index].directory) {
      out.error = ContainerError::not_a_file;
      return out;
    }
    const Entry& entry = entries_[index];
    const Place& place = places_[index];
    if (entry.size > limit) {
      out.error = ContainerError::entry_too_large;
      return out;
    }
    std::string method = place.method;
    LHADecoderType* const type = lha_decoder_for_name(method.data());
    if (type == nullptr) {
      out.error = ContainerError::method_not_supported;
      return out;
    }
    // The data follows its header, read when listing: decoded straight from there.
    Cursor cursor{&source_, place.header + place.header_bytes};
    Packed packed{&cursor, place.packed};
    const std::unique_ptr<LHADecoder, FreeDecoder> decoder(
        lha_decoder_new(type, Packed::read, &packed, static_cast<std::size_t>(entry.size)));
    if (!decoder) throw std::bad_alloc();
    out.bytes.resize(static_cast<std::size_t>(entry.size));
    std::size_t got = 0;
    while (got < out.bytes.size()) {
      const std::size_t n =
          lha_decoder_read(decoder.get(), out.bytes.data() + got, out.bytes.size() - got);
      if (n == 0) break;
      got += n;
    }
    out.bytes.resize(got);
    if (cursor.failed)
      out.error = ContainerError::read_failed;
    else if (got != entry.size)
      out.error = ContainerError::entry_size_wrong;
    else if (lha_decoder_get_crc(decoder.get()) != place.crc)
      out.error = ContainerError::archive_damaged;
    return out;
  }

 private:
  struct Place {
    std::uint64_t header;  // where its header begins
    std::size_t header_bytes;
    std::size_t packed;
    std::uint16_t crc;
    std::string method;
  };

  std::vector<std::uint8_t> bytes_;
  int fd_ = -1;
  Source source_;
  std::vector<Place> places_;
};

Opened opened(std::unique_ptr<LhaContainer> container) {
  if (!container->list()) return {nullptr, ContainerError::not_a_container};
  return {std::move(container), ContainerError::none};
}

}  // namespace

bool lha_recognised(std::span<const std::uint8_t> first_bytes) {
  const Source source{first_bytes.data(), -1, first_bytes.size()};
  Cursor cursor{&source, 0};
  Reader reader(cursor);
  return reader.next() != nullptr;
}

Opened open_lha_memory(std::vector<std::uint8_t> bytes) {
  return opened(std::make_unique<LhaContainer>(std::move(bytes), -1, 0));
}

Opened open_lha_fd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return {nullptr, ContainerError::read_failed};
  }
  return opened(std::make_unique<LhaContainer>(std::vector<std::uint8_t>{}, fd,
                                               static_cast<std::uint64_t>(st.st_size)));
}

}  // namespace zelv::containers

#include "driver/language.hpp"

#include <fcntl.h>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>

#include "files/file_io.hpp"
#include "files/program_place.hpp"

namespace zelv::driver {
namespace {

constexpr const char* kDomain = "zelv";
constexpr std::size_t kLargestCatalogue = 1 << 20;
constexpr std::uint32_t kMagic = 0x950412de;
// The catalogues po/ holds; the Japanese one gives the source texts back, so that a Japanese
// user's LANGUAGE=ja:en stays Japanese.
constexpr const char* kLanguages[] = {"en", "ja"};

// The parts of a message catalogue the C library reads, in the catalogue's byte order.
class CatalogueReader {
 public:
  explicit CatalogueReader(std::string_view bytes) : bytes_(bytes) { swapped_ = raw(0) != kMagic; }
  bool known_magic() const { return raw(0) == kMagic || __builtin_bswap32(raw(0)) == kMagic; }
  std::uint32_t word(std::size_t at) const {
    return swapped_ ? __builtin_bswap32(raw(at)) : raw(at);
  }
  // Every string of the table at `table` (count pairs of length, offset) ends within the file.
  bool strings_fit(std::uint32_t table, std::uint32_t count) const {
    if (!fits(table, std::uint64_t{count} * 8)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t length = word(table + 8 * i), offset = word(table + 8 * i + 4);
      if (!fits(offset, std::uint64_t{length} + 1) || bytes_[offset + length] != '\0') return false;
    }
    return true;
  }
  // Every slot of the hash table names one of the strings, or none.
  bool hash_fits(std::uint32_t table, std::uint32_t size, std::uint32_t count) const {
    if (size == 0) return true;
    if (!fits(table, std::uint64_t{size} * 4)) return false;
    for (std::uint32_t i = 0; i < size; ++i) {
      if (word(table + 4 * i) > count) return false;
    }
    return true;
  }

 private:
  std::uint32_t raw(std::size_t at) const {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes_.data() + at, 4);
    return value;
  }
  bool fits(std::uint64_t offset, std::uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  std::string_view bytes_;
  bool swapped_ = false;
};

std::string read_catalogue(const std::string& path, std::size_t size) {
  auto [file, error] = files::File::open_regular(path);
  if (error) return {};
  // One byte more than it had: a file that grew since is not the one looked at.
  std::string bytes(size + 1, '\0');
  auto span = std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  const files::ReadCount read = file.read_up_to(span);
  if (read.error || read.count != size) return {};
  bytes.resize(read.count);
  return bytes;
}

// A catalogue of ours that is present is sound and no link; a missing one is left to gettext.
bool catalogue_usable(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode) || info.st_size > static_cast<off_t>(kLargestCatalogue)) {
    return false;
  }
  return catalogue_is_sound(read_catalogue(path, static_cast<std::size_t>(info.st_size)));
}

bool bind_catalogues() {
  const std::optional<std::string> exe_dir = files::executable_dir();
  if (!exe_dir) return false;
  const std::string dir = catalogue_dir(*exe_dir);
  for (const char* language : kLanguages) {
    const std::string path = dir + "/" + language + "/LC_MESSAGES/" + kDomain + ".mo";
    if (!catalogue_usable(path)) return false;
  }
  return bindtextdomain(kDomain, dir.c_str()) != nullptr &&
         bind_textdomain_codeset(kDomain, "UTF-8") != nullptr;
}

// The C and POSIX locales, C.UTF-8 among them, keep the source texts whatever LANGUAGE says.
bool plain_locale() {
  const char* name = std::setlocale(LC_MESSAGES, nullptr);
  if (name == nullptr) return true;
  const std::string_view locale(name);
  return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

}  // namespace

// A locale the system lacks leaves "C": the messages then stay in English.
void take_message_locale() { (void)std::setlocale(LC_MESSAGES, ""); }

std::string_view translated(std::string_view source) {
  static const bool translating = !plain_locale() && bind_catalogues();
  if (!translating) return source;
  return dgettext(kDomain, source.data());
}

bool catalogue_is_sound(std::string_view bytes) {
  constexpr std::size_t kHeader = 28;
  if (bytes.size() < kHeader) return false;
  const CatalogueReader mo(bytes);
  if (!mo.known_magic()) return false;
  // Revision 0: no system-dependent strings, whose tables the check would not cover.
  if (mo.word(4) != 0) return false;
  const std::uint32_t count = mo.word(8);
  return mo.strings_fit(mo.word(12), count) && mo.strings_fit(mo.word(16), count) &&
         mo.hash_fits(mo.word(24), mo.word(20), count);
}

std::string catalogue_dir(const std::string& exe_dir) {
  if (files::same_directory(exe_dir, ZELV_BUILD_RUNTIME_DIR)) return ZELV_BUILD_LOCALE_DIR;
  return (std::filesystem::path(exe_dir).parent_path() / "share/locale").string();
}

}  // namespace zelv::driver

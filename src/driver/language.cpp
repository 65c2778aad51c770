#include "driver/language.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>

#include "files/file_io.hpp"
#include "files/program_place.hpp"

namespace zelv::driver {
namespace {

constexpr const char* kDomain = "zelv";
constexpr std::size_t kLargestCatalogue = 1 << 20;
constexpr std::uint32_t kMagic = 0x950412de;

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

// Our catalogue of `language`, when it is there, sound and no link; else nothing.
std::string usable_catalogue(std::string_view language) {
  const std::optional<std::string> exe_dir = files::executable_dir();
  if (!exe_dir) return {};
  const std::string path =
      catalogue_dir(*exe_dir) + "/" + std::string(language) + "/LC_MESSAGES/" + kDomain + ".mo";
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size > static_cast<off_t>(kLargestCatalogue)) {
    return {};
  }
  std::string bytes = read_catalogue(path, static_cast<std::size_t>(info.st_size));
  return catalogue_is_sound(bytes) ? bytes : std::string();
}

// The C and POSIX locales, C.UTF-8 among them, keep the source texts whatever LANGUAGE says.
bool plain_locale() {
  const char* name = std::setlocale(LC_MESSAGES, nullptr);
  if (name == nullptr) return true;
  const std::string_view locale(name);
  return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

// A language or locale name (de, en_GB, ja_JP.UTF-8, sr@latin), never a path: anything else
// the environment holds is no name and is passed over.
bool is_language_name(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_' && c != '-' && c != '.' && c != '@') return false;
  }
  return true;
}

std::string_view language_of(std::string_view name) {
  return name.substr(0, name.find_first_of("_.@"));
}

enum class Language : std::uint8_t { source, english };

// The first of LANGUAGE's names that is one of ours decides, then the locale's own: Japanese
// keeps the source texts, and every other language without a catalogue of its own reads
// English.
Language chosen_language() {
  if (plain_locale()) return Language::source;
  const char* list = std::getenv("LANGUAGE");
  std::string_view names = list == nullptr ? "" : list;
  while (!names.empty()) {
    const std::size_t colon = names.find(':');
    const std::string_view name = names.substr(0, colon);
    names = colon == std::string_view::npos ? "" : names.substr(colon + 1);
    if (!is_language_name(name)) continue;
    if (language_of(name) == "ja") return Language::source;
    if (language_of(name) == "en") return Language::english;
  }
  const std::string_view locale = std::setlocale(LC_MESSAGES, nullptr);
  if (is_language_name(locale) && language_of(locale) == "ja") return Language::source;
  return Language::english;
}

// The translation of `source` in a sound catalogue, or nothing.
std::optional<std::string_view> look_up(std::string_view catalogue, std::string_view source) {
  const CatalogueReader mo(catalogue);
  const std::uint32_t count = mo.word(8), originals = mo.word(12), translations = mo.word(16);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string_view original =
        catalogue.substr(mo.word(originals + 8 * i + 4), mo.word(originals + 8 * i));
    if (original != source) continue;
    return catalogue.substr(mo.word(translations + 8 * i + 4), mo.word(translations + 8 * i));
  }
  return std::nullopt;
}

}  // namespace

// A locale the system lacks leaves "C": the messages then keep the source texts.
void take_message_locale() { (void)std::setlocale(LC_MESSAGES, ""); }

std::string_view translated(std::string_view source) {
  // Read once, from our own catalogue only: nothing the environment names is opened.
  static const std::string catalogue =
      chosen_language() == Language::english ? usable_catalogue("en") : std::string();
  if (catalogue.empty()) return source;
  return look_up(catalogue, source).value_or(source);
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

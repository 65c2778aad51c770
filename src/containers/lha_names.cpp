#include "containers/lha_names.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "containers/archive_names.hpp"

namespace zelv::containers {
namespace {

std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}

// A DOS name's '\' is a separator, never where it is the second byte of a Shift-JIS character.
std::string dos_path(std::span<const std::uint8_t> name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = name[i];
    if (sjis_lead(c) && i + 1 < name.size()) {
      out += static_cast<char>(c);
      out += static_cast<char>(name[++i]);
    } else {
      out += c == '\\' ? '/' : static_cast<char>(c);
    }
  }
  return out;
}

std::string lhasa_name(const LHAFileHeader& h) {
  const std::string path = h.path ? h.path : "";
  const std::string leaf = h.filename ? h.filename : "";
  return path.empty() || leaf.empty() ? path + leaf
                                      : (path.ends_with('/') ? path : path + "/") + leaf;
}

struct ExtendedNames {
  std::string file, directory;
  bool has_file = false, has_directory = false;
};

// The names in the extended headers from `ext` on, the first `next` bytes long.
ExtendedNames extended_names(std::span<const std::uint8_t> raw, std::size_t ext, std::size_t next) {
  ExtendedNames names;
  while (next >= 3 && ext + next <= raw.size()) {
    const auto data = raw.subspan(ext + 1, next - 3);
    if (raw[ext] == 0x01) {
      names.file.assign(data.begin(), data.end());
      names.has_file = true;
    } else if (raw[ext] == 0x02) {
      names.directory.assign(data.begin(), data.end());
      std::replace(names.directory.begin(), names.directory.end(), '\xFF', '/');
      names.has_directory = true;
    }
    ext += next;
    next = le16(raw, ext - 2);
  }
  return names;
}

}  // namespace

std::string stored_name(const LHAFileHeader& h) {
  const std::span<const std::uint8_t> raw(h.raw_data, h.raw_data_len);
  std::string base;
  std::size_t ext = 0, next = 0;
  if (h.header_level <= 1 && raw.size() >= 22 && 22u + raw[21] <= raw.size()) {
    base = dos_path(raw.subspan(22, raw[21]));
    if (h.header_level == 1 && 22u + raw[21] + 5 <= raw.size()) {
      ext = 22u + raw[21] + 5;
      next = le16(raw, ext - 2);
    }
  } else if (h.header_level == 2 && raw.size() >= 26) {
    ext = 26;
    next = le16(raw, 24);
  } else {
    return lhasa_name(h);
  }
  ExtendedNames names = extended_names(raw, ext, next);
  std::string name = names.has_file ? names.file : base;
  if (names.has_directory && !names.directory.empty()) {
    if (!names.directory.ends_with('/')) names.directory += '/';
    name = names.directory + name;
  }
  return name;
}

}  // namespace zelv::containers

#include "driver/entry_source.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "driver/messages.hpp"
#include "format/names.hpp"

namespace zelv::driver {
namespace {

using containers::Container;
using containers::ContainerError;

// Entries of at most kPictureEntryLimit bytes each.
constexpr std::size_t kRecentEntries = 4;

// A path's parts without empty and "." ones: "./a//b/" and "a/b" are one path.
struct Parts {
  bool absolute = false;
  std::vector<std::string> names;

  explicit Parts(std::string_view path) : absolute(path.starts_with('/')) {
    std::size_t at = 0;
    while (at <= path.size()) {
      const std::size_t end = std::min(path.find('/', at), path.size());
      const std::string_view part = path.substr(at, end - at);
      if (!part.empty() && part != ".") names.emplace_back(part);
      at = end + 1;
    }
  }
  std::string join(std::size_t from, std::size_t to) const {
    std::string out = absolute && from == 0 ? "/" : "";
    for (std::size_t i = from; i < to; ++i) out.append(i > from ? "/" : "").append(names[i]);
    return out;
  }
  std::string first(std::size_t count) const { return join(0, count); }
};

bool is_regular(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::size_t> find_file(const Container& container, std::string_view name) {
  const auto index = container.find(name);
  if (index && container.entries()[*index].directory) return std::nullopt;
  return index;
}

// A small entry named as a picture is one: reading every entry of an archive to learn whether it
// is another archive would unpack it twice.
bool named_as_picture(const containers::Entry& entry) {
  return entry.size <= containers::kPictureEntryLimit &&
         kind_of_name(entry.name) != ScreenKind::none;
}

}  // namespace

EntrySource::EntrySource(files::Listings& listings, screen::Console& console)
    : listings_(listings), console_(console) {
  listings_.set_inner_trees(this);
}

EntrySource::~EntrySource() { listings_.set_inner_trees(nullptr); }

void EntrySource::report(const std::string& path, ContainerError error) {
  if (error == ContainerError::none || !reported_.emplace(path, error).second) return;
  console_.host_error(messages::kBadContainer, path, messages::container_reason(error));
}

bool EntrySource::open_outer(const std::string& path) {
  if (!chain_.empty() && chain_.front().path == path) {
    chain_.resize(1);
    return true;
  }
  containers::Opened opened;
  try {
    opened = containers::open_container_file(path);
  } catch (const std::bad_alloc&) {
    opened = {nullptr, ContainerError::out_of_memory};
  }
  if (!opened.container) {
    // A file that cannot be opened or read is said so when it is shown.
    if (opened.error != ContainerError::not_a_container &&
        opened.error != ContainerError::open_failed && opened.error != ContainerError::read_failed)
      report(path, opened.error);
    return false;
  }
  chain_.clear();
  report(path, opened.container->listing_error());
  chain_.push_back({path, std::move(opened.container)});
  return true;
}

bool EntrySource::open_inner(std::size_t level, std::size_t index, const std::string& path) {
  chain_.resize(level + 1);
  Brought& brought = brought_[chain_.front().path];
  const bool counted = brought.counted.contains(path);
  if (!counted && (brought.entries >= containers::kNestedEntryLimit ||
                   brought.bytes >= containers::kNestedByteLimit)) {
    report(chain_.front().path, ContainerError::nesting_too_much);
    return false;
  }
  containers::Opened opened;
  try {
    opened = containers::open_inner_container(*chain_[level].container, index,
                                              static_cast<int>(level) + 1);
  } catch (const std::bad_alloc&) {
    opened = {nullptr, ContainerError::out_of_memory};
  }
  if (!opened.container) {
    if (opened.error != ContainerError::not_a_container) report(path, opened.error);
    return false;
  }
  if (!counted) {
    brought.counted.insert(path);
    brought.entries += opened.container->entries().size();
    brought.bytes += chain_[level].container->entries()[index].size;
  }
  report(path, opened.container->listing_error());
  chain_.push_back({path, std::move(opened.container)});
  return true;
}

std::optional<EntrySource::Place> EntrySource::resolve(const std::string& path,
                                                       bool directory_wanted) {
  const Parts parts(path);
  std::size_t keep = 0, used = 0;
  for (const Level& level : chain_) {
    const std::size_t count = Parts(level.path).names.size();
    if (count > parts.names.size() || parts.first(count) != level.path) break;
    ++keep;
    used = count;
  }
  if (keep == 0) {
    for (used = 1; used <= parts.names.size() && !is_regular(parts.first(used)); ++used) {
    }
    if (used > parts.names.size() || !open_outer(parts.first(used))) return std::nullopt;
    keep = 1;
  }
  chain_.resize(keep);
  for (bool deeper = true; deeper;) {
    deeper = false;
    const Container& container = *chain_.back().container;
    for (std::size_t end = used + 1; end <= parts.names.size(); ++end) {
      const auto index = find_file(container, parts.join(used, end));
      if (!index || (end == parts.names.size() && !directory_wanted)) continue;
      if (!open_inner(chain_.size() - 1, *index, parts.first(end))) return std::nullopt;
      used = end;
      deeper = true;
      break;
    }
  }
  return Place{chain_.back().container.get(), parts.join(used, parts.names.size())};
}

bool EntrySource::holds_directory(const std::string& path) {
  if (is_regular(path)) {
    // The listing asks of every file, and the tree walk again: what is none is said once.
    const Parts parts(path);
    const std::string outer = parts.first(parts.names.size());
    if (none_.contains(outer)) return false;
    if (open_outer(outer)) return true;
    none_.insert(outer);
    return false;
  }
  const auto place = resolve(path, false);
  if (!place) return false;
  const auto index = find_file(*place->container, place->inner);
  if (!index) return false;
  const containers::Entry& entry = place->container->entries()[*index];
  if (named_as_picture(entry) || entry.encrypted || entry.size > containers::kInnerContainerLimit)
    return false;
  const Parts parts(path);
  return open_inner(chain_.size() - 1, *index, parts.first(parts.names.size()));
}

std::optional<std::vector<files::ListedName>> EntrySource::names_in(const std::string& directory) {
  const auto place = resolve(directory, true);
  if (!place) return std::nullopt;
  const Container& container = *place->container;
  std::vector<std::string> implied;
  std::vector<std::size_t> found;
  try {
    found = containers::entries_in(container, place->inner, &implied);
  } catch (const std::bad_alloc&) {
    report(chain_.front().path, ContainerError::out_of_memory);
    return std::nullopt;
  }
  if (!place->inner.empty() && found.empty() && implied.empty()) return std::nullopt;
  const std::size_t prefix = place->inner.empty() ? 0 : place->inner.size() + 1;
  std::vector<files::ListedName> names;
  for (const std::size_t i : found) {
    const containers::Entry& entry = container.entries()[i];
    const auto kind = entry.directory ? files::EntryKind::other : files::EntryKind::regular;
    names.push_back({{}, entry.name.substr(prefix), kind});
  }
  for (std::string& name : implied) names.push_back({{}, std::move(name), files::EntryKind::other});
  return names;
}

std::optional<containers::EntryData> EntrySource::read_entry(const std::string& path,
                                                             std::size_t limit) {
  const Parts parts(path);
  const std::string key = parts.first(parts.names.size());
  const bool kept = limit == containers::kPictureEntryLimit;
  for (const auto& [name, data] : recent_) {
    if (kept && name == key) return data;
  }
  const auto place = resolve(path, false);
  if (!place) return std::nullopt;
  const auto index = place->container->find(place->inner);
  if (!index) return containers::EntryData{{}, ContainerError::open_failed};
  containers::EntryData data;
  try {
    data = place->container->read(*index, limit);
  } catch (const std::bad_alloc&) {
    data = {{}, ContainerError::out_of_memory};
  }
  // Larger than any picture: not one, said as for a file on disk.
  if (data.error != ContainerError::entry_too_large && data.error != ContainerError::not_a_file)
    report(key, data.error);
  if (kept) {
    if (recent_.size() == kRecentEntries) recent_.pop_front();
    recent_.emplace_back(key, data);
  }
  return data;
}

std::optional<files::WholeEntry> EntrySource::read_whole(const std::string& path) {
  auto data = read_entry(path, containers::kPictureEntryLimit);
  if (!data) return std::nullopt;
  const bool missing = data->bytes.empty() && (data->error == ContainerError::open_failed ||
                                               data->error == ContainerError::not_a_file);
  return files::WholeEntry{!missing, std::move(data->bytes)};
}

std::optional<files::ReadCount> EntrySource::read(const std::string& path,
                                                  std::span<std::uint8_t> into) {
  auto data = read_entry(path, containers::kPictureEntryLimit);
  if (!data) return std::nullopt;
  if (data->bytes.empty() &&
      (data->error == ContainerError::open_failed || data->error == ContainerError::not_a_file)) {
    return files::ReadCount{0, {files::IoStatus::open_failed, ENOENT}};
  }
  const std::size_t count = std::min(into.size(), data->bytes.size());
  std::copy_n(data->bytes.begin(), count, into.begin());
  if (data->error != ContainerError::none) {
    return files::ReadCount{count, {files::IoStatus::read_failed, EIO}};
  }
  return files::ReadCount{count, {}};
}

std::string EntrySource::beside_container(const std::string& path) const {
  const Parts parts(path);
  for (std::size_t used = 1; used < parts.names.size(); ++used) {
    if (!is_regular(parts.first(used))) continue;
    const std::string directory = parts.first(used - 1);
    return directory.empty() || directory == "/" ? directory + parts.names.back()
                                                 : directory + "/" + parts.names.back();
  }
  return path;
}

}  // namespace zelv::driver

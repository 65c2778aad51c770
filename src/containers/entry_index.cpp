#include <string>
#include <unordered_map>
#include <unordered_set>

#include "containers/container.hpp"

namespace zelv::containers {

// Views into the entries' own names, which never change once the container is listed.
struct Container::Index {
  struct Directory {
    std::vector<std::size_t> entries;  // directly in it, in the container's order
    std::vector<std::string_view> implied;
  };
  std::unordered_map<std::string_view, std::size_t> names;
  std::unordered_map<std::string_view, Directory> directories;
};

namespace {

std::string_view parent_of(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}

std::string_view leaf_of(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

const Container::Index& Container::index() const {
  if (index_) return *index_;
  auto index = std::make_shared<Index>();
  index->names.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) index->names[entries_[i].name] = i;
  // Every directory above a name is implied by it, in the order of the first name below it,
  // unless it is an entry of its own.
  std::unordered_set<std::string_view> implied;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::string_view name = entries_[i].name;
    if (index->names[name] == i) index->directories[parent_of(name)].entries.push_back(i);
    for (auto slash = name.find('/'); slash != std::string_view::npos;
         slash = name.find('/', slash + 1)) {
      const std::string_view directory = name.substr(0, slash);
      if (directory.empty() || directory.ends_with('/') || index->names.contains(directory) ||
          !implied.insert(directory).second)
        continue;
      index->directories[parent_of(directory)].implied.push_back(leaf_of(directory));
    }
  }
  index_ = std::move(index);
  return *index_;
}

std::optional<std::size_t> Container::find(std::string_view name) const {
  const auto& names = index().names;
  const auto found = names.find(name);
  if (found == names.end()) return std::nullopt;
  return found->second;
}

std::vector<std::size_t> entries_in(const Container& container, std::string_view directory,
                                    std::vector<std::string>* implied) {
  const auto& directories = container.index().directories;
  const auto found = directories.find(directory);
  if (implied) implied->clear();
  if (found == directories.end()) return {};
  if (implied) implied->assign(found->second.implied.begin(), found->second.implied.end());
  return found->second.entries;
}

}  // namespace zelv::containers

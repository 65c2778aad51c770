#pragma once

#include <array>
#include <cstddef>

#include "format/dump.hpp"
#include "format/kind_names.hpp"

namespace zelv::pixbuf {

// What GdkPixbuf is told of a kind family, from its row: its MIME type and the extensions that
// the desktop's file types give it. The family of none is any dump, by its first bytes: only a
// file name, by its extension, tells the kind.
struct ModuleKind {
  ScreenKind kind;
  kind_names::Text<24> module_name;
  kind_names::Text<40> description;
  kind_names::Text<32> mime_type;
  kind_names::Extensions extensions;
};

constexpr ModuleKind module_kind(ScreenKind kind) {
  kind_names::Text<24> name;
  name += "zelv-";
  name += kind_names::family_of(kind).view();
  return {kind, name, kind_names::description_of(kind), kind_names::mime_type_of(kind),
          kind_names::extensions_of(kind)};
}

// The null-ended lists GdkPixbuf reads, pointing into the module's `ModuleKind`.
struct ModuleLists {
  std::array<const char*, 2> mime_types{};
  std::array<const char*, std::tuple_size_v<decltype(kind_names::Extensions::names)> + 1>
      extensions{};
};

constexpr ModuleLists lists_of(const ModuleKind& kind) {
  ModuleLists lists;
  lists.mime_types[0] = kind.mime_type.c_str();
  for (std::size_t i = 0; i < kind.extensions.count; ++i) {
    lists.extensions[i] = kind.extensions.names[i].c_str();
  }
  return lists;
}

}  // namespace zelv::pixbuf

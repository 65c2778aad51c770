// Writes the Qt image plugin's metadata: the extensions it reads (the keys by which QImageReader
// picks a plugin for a file's suffix) and the MIME types, from the kinds' rows.
// Usage: plugin_keys OUT.json
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "format/kind_names.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fputs("usage: plugin_keys OUT.json\n", stderr);
    return 2;
  }
  std::set<std::string> keys;
  std::string list;
  std::string mime_types;
  for (const zelv::ScreenKind kind : zelv::kind_names::families()) {
    const zelv::kind_names::Extensions extensions = zelv::kind_names::extensions_of(kind);
    for (std::size_t i = 0; i < extensions.count; ++i) {
      if (!keys.insert(std::string(extensions[i])).second) continue;
      list += (list.empty() ? "\"" : ", \"") + std::string(extensions[i]) + "\"";
    }
    mime_types += (mime_types.empty() ? "\"" : ", \"") +
                  std::string(zelv::kind_names::mime_type_of(kind).view()) + "\"";
  }
  std::ofstream out(argv[1]);
  out << "{\n  \"Keys\": [" << list << "],\n  \"MimeTypes\": [" << mime_types << "]\n}\n";
  return out.flush() ? 0 : 1;
}

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The file behind a stream. GdkPixbuf hands an incremental loader bytes only, but the program
// that streams a file (an image viewer, gdk-pixbuf-thumbnailer, new_from_file_at_size) holds it
// open while it does: among the process's open files, the one that holds those bytes.
namespace zelv::pixbuf {

// The names of the process's open regular files whose first bytes are `head`, each once.
std::vector<std::string> open_files_starting_with(std::span<const std::uint8_t> head);

// The one file among `names` that holds `file` (its first bytes, when the loader kept no more);
// empty when none does, or more than one: two files that hold the same bytes have a name each
// and nothing tells which was streamed.
std::string file_holding(const std::vector<std::string>& names, std::span<const std::uint8_t> file,
                         bool whole);

}  // namespace zelv::pixbuf

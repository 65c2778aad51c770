#include "driver/messages.hpp"

#include <cstdio>

#include "driver/language.hpp"

namespace zelv::messages {

std::string own_text(const screen::Console& console, std::string_view source) {
  return console.own(driver::translated(source));
}

std::string progress_line(std::size_t done, std::size_t listed, double per_second) {
  char line[96];
  (void)std::snprintf(line, sizeof line, "zelv: %zu of %zu files, %.0f a second", done, listed,
                      per_second);
  return line;
}

std::string_view container_reason(containers::ContainerError error) {
  using enum containers::ContainerError;
  switch (error) {
    case none:
      return "no error";
    case not_a_container:
      return "not a disk image or archive";
    case open_failed:
      return "cannot be opened";
    case read_failed:
      return "cannot be read";
    case image_too_large:
      return "disk image larger than any floppy";
    case truncated_image:
      return "disk image cut short";
    case zero_sectors_per_cluster:
      return "disk with zero sectors per cluster: only its root directory is listed";
    case cluster_out_of_range:
      return "cluster chain runs past the disk";
    case cluster_chain_loop:
      return "cluster chain loops";
    case free_cluster_in_chain:
      return "cluster chain runs into a free cluster";
    case directory_cycle:
      return "directory contains itself";
    case directory_too_deep:
      return "directories nested too deep";
    case size_beyond_chain:
      return "file longer than its clusters: cut to them";
    case too_many_entries:
      return "too many entries: the rest is not listed";
    case archive_damaged:
      return "archive damaged";
    case archive_too_large:
      return "archive unpacks to too many bytes";
    case entry_too_large:
      return "entry too large for a picture";
    case entry_size_wrong:
      return "entry not of the size it declares";
    case entry_encrypted:
      return "entry encrypted";
    case not_a_file:
      return "not a file";
    case nesting_too_deep:
      return "containers nested too deep";
    case out_of_memory:
      return "not enough memory to read it";
    case nesting_too_much:
      return "containers inside it bring too many entries: the rest is not listed";
    case method_not_supported:
      return "packed by a method not supported";
    case name_repeated:
      return "a name is held twice: the earlier entry is passed over";
  }
  return "unknown error";
}

}  // namespace zelv::messages

#include "containers/archive.hpp"
#include "containers/archive_functions.hpp"

namespace {

const zelv::containers::ArchiveFunctions kFunctions{
    zelv::containers::kArchiveModuleVersion, ZELV_VERSION, zelv::containers::archive_recognised,
    zelv::containers::open_archive_memory, zelv::containers::open_archive_fd};

}  // namespace

extern "C" [[gnu::visibility("default")]] const zelv::containers::ArchiveFunctions*
zelv_archive_functions() {
  return &kFunctions;
}

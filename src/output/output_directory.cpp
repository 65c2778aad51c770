#include "output/output_directory.hpp"

#include <filesystem>
#include <system_error>

namespace zelv::output {

files::IoError prepare_directory(const std::string& directory) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (!ec && std::filesystem::is_directory(directory, ec)) return {};
  if (ec) return {files::IoStatus::open_failed, ec.value()};
  return {files::IoStatus::not_directory, 0};
}

}  // namespace zelv::output

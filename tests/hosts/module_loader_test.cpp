#include "hosts/module_loader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zelv::hosts {
namespace {

// The modules this build made are taken by every run that shows a window or a terminal picture.
TEST(ModuleLoader, RefusesAModuleOfAnotherVersionOrNone) {
  const ModuleLoad other = load_module_file(ZELV_OTHER_VERSION_MODULE);
  EXPECT_EQ(other.module, nullptr);
  EXPECT_EQ(other.failure, std::string(ZELV_OTHER_VERSION_MODULE) +
                               " was built for zelv 0.9.0, this is " + ZELV_VERSION);

  const ModuleLoad none = load_module_file("/nonexistent/zelv-none.so");
  EXPECT_EQ(none.module, nullptr);
  EXPECT_NE(none.failure.find("/nonexistent/zelv-none.so"), std::string::npos) << none.failure;
}

// A module is only ever looked for by an absolute path: a relative one would take whatever the
// working directory holds.
TEST(ModuleLoader, ModuleDirectoryIsNeverRelative) {
  const std::string build_dir = std::filesystem::path(ZELV_BINARY).parent_path().string();
  EXPECT_EQ(module_directory(build_dir), build_dir);
  EXPECT_EQ(module_directory("/opt/zelv/bin"), "/opt/zelv/lib/zelv");
  const auto without_executable = module_directory(std::nullopt);
  ASSERT_TRUE(without_executable.has_value());
  EXPECT_TRUE(without_executable->starts_with("/")) << *without_executable;
  EXPECT_TRUE(without_executable->ends_with("/lib/zelv")) << *without_executable;
  for (const char* relative : {".", "", "bin", "./bin"}) {
    EXPECT_EQ(module_directory(std::string(relative)), std::nullopt) << relative;
  }
}

}  // namespace
}  // namespace zelv::hosts

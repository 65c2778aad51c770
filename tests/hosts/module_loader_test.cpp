#include "hosts/module_loader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zelv::hosts {
namespace {

// The modules this build made are taken by every run that shows a window or a terminal picture.
TEST(ModuleLoader, RefusesAModuleOfAnotherVersionOrNone) {
  std::string error;
  EXPECT_EQ(load_module_file(ZELV_OTHER_VERSION_MODULE, error), nullptr);
  EXPECT_EQ(error, std::string(ZELV_OTHER_VERSION_MODULE) + " was built for zelv 0.9.0, this is " +
                       ZELV_VERSION);

  EXPECT_EQ(load_module_file("/nonexistent/zelv-none.so", error), nullptr);
  EXPECT_NE(error.find("/nonexistent/zelv-none.so"), std::string::npos) << error;
}

}  // namespace
}  // namespace zelv::hosts

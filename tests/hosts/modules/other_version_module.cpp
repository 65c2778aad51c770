// A front-end module as an older build of the program would have made it.
#include "hosts/module_abi.hpp"

namespace {

bool available() { return true; }
zelv::hosts::MadeFrontEnd make(const zelv::hosts::FrontEndSettings&) { return {}; }

}  // namespace

extern "C" const zelv::hosts::FrontEndModule* zelv_front_end_module() {
  static const zelv::hosts::FrontEndModule module{zelv::hosts::kModuleAbiVersion - 1, "0.9.0",
                                                  &available, &make};
  return &module;
}

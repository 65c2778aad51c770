#pragma once

#include <memory>
#include <string>

#include "display/front_end.hpp"

namespace zelv::display {

// A front end built as a module of its own, so its libraries are loaded only when it is used.
struct FrontEndModule {
  bool (*available)();
  std::unique_ptr<FrontEnd> (*make)(std::string& error);
};

inline constexpr const char* kFrontEndModuleEntry = "zelv_front_end_module";

}  // namespace zelv::display

// Defines the module's entry point, which the viewer looks up after loading it.
#define ZELV_FRONT_END_MODULE(available_function, make_function)                            \
  extern "C" const zelv::display::FrontEndModule* zelv_front_end_module() {                 \
    static const zelv::display::FrontEndModule module{&available_function, &make_function}; \
    return &module;                                                                         \
  }

#pragma once

#include <memory>
#include <string>

#include "hosts/key_source.hpp"
#include "hosts/terminal_choice.hpp"
#include "screen/front_end.hpp"

#ifndef ZELV_VERSION
#error "modules and the loader are built with ZELV_VERSION"
#endif

namespace zelv::hosts {

// Raised whenever FrontEndModule or screen::FrontEnd changes shape: a module built against another
// layout is refused instead of being called.
inline constexpr int kModuleAbiVersion = 5;

// What the command line says about front ends, handed to the module that makes one.
struct FrontEndSettings {
  TerminalChoice terminal = TerminalChoice::automatic;
  KeySource keys = KeySource::standard_input;
  // The screen's 640x400 shown as it is, not at the PC-98 monitor's 4:3.
  bool square_pixels = false;
};

// A front end, or why none could be made, as the host's library words it.
struct MadeFrontEnd {
  std::unique_ptr<screen::FrontEnd> front_end;  // nullptr: `failure` says why
  std::string failure;
};

// A front end built as a module of its own, so its libraries are loaded only when it is used.
struct FrontEndModule {
  int abi_version;
  const char* program_version;
  bool (*available)();
  MadeFrontEnd (*make)(const FrontEndSettings& settings);
};

inline constexpr const char* kFrontEndModuleEntry = "zelv_front_end_module";

}  // namespace zelv::hosts

// Defines the module's entry point, which the viewer looks up after loading it.
#define ZELV_FRONT_END_MODULE(available_function, make_function)                                  \
  extern "C" const zelv::hosts::FrontEndModule* zelv_front_end_module() {                         \
    static const zelv::hosts::FrontEndModule module{zelv::hosts::kModuleAbiVersion, ZELV_VERSION, \
                                                    &available_function, &make_function};         \
    return &module;                                                                               \
  }

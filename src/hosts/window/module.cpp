#include "hosts/module_abi.hpp"
#include "hosts/window/window.hpp"

namespace {

zelv::hosts::MadeFrontEnd make(const zelv::hosts::FrontEndSettings& settings) {
  zelv::hosts::MadeFrontEnd made;
  made.front_end = zelv::hosts::make_window_front_end(made.failure, settings.square_pixels);
  return made;
}

}  // namespace

using zelv::hosts::window_available;

ZELV_FRONT_END_MODULE(window_available, make)

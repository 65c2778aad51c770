#include "hosts/module_abi.hpp"
#include "hosts/window/window.hpp"

namespace {

std::unique_ptr<zelv::screen::FrontEnd> make(const zelv::hosts::FrontEndSettings&,
                                             std::string& error) {
  return zelv::hosts::make_window_front_end(error);
}

}  // namespace

using zelv::hosts::window_available;

ZELV_FRONT_END_MODULE(window_available, make)

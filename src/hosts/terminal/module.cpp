#include "hosts/module_abi.hpp"
#include "hosts/terminal/terminal.hpp"

namespace {

zelv::hosts::MadeFrontEnd make(const zelv::hosts::FrontEndSettings& settings) {
  return zelv::hosts::make_terminal_front_end(settings);
}

}  // namespace

using zelv::hosts::terminal_available;

ZELV_FRONT_END_MODULE(terminal_available, make)

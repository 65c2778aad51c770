#include "hosts/module_abi.hpp"
#include "hosts/terminal/terminal.hpp"

namespace {

std::unique_ptr<zelv::screen::FrontEnd> make(const zelv::hosts::FrontEndSettings& settings,
                                             std::string& error) {
  return zelv::hosts::make_terminal_front_end(error, settings.terminal);
}

}  // namespace

using zelv::hosts::terminal_available;

ZELV_FRONT_END_MODULE(terminal_available, make)

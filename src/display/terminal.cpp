#include "display/front_ends.hpp"

namespace zelv::display {

bool terminal_available() { return false; }

std::unique_ptr<FrontEnd> make_terminal_front_end(std::string& error) {
  error = "no terminal front end in this build";
  return nullptr;
}

}  // namespace zelv::display

#include "display/front_ends.hpp"

namespace zelv::display {

bool window_available() { return false; }

std::unique_ptr<FrontEnd> make_window_front_end(std::string& error) {
  error = "no window front end in this build";
  return nullptr;
}

}  // namespace zelv::display

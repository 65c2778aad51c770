#include "driver/messages.hpp"

#include "driver/language.hpp"

namespace zelv::messages {

std::string own_text(const screen::Console& console, std::string_view source) {
  return console.own(driver::translated(source));
}

}  // namespace zelv::messages

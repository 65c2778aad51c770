#pragma once

#include <string>
#include <string_view>

namespace zelv::hosts {

// The window's title for the file on show. SDL wants UTF-8: a byte that starts no UTF-8
// character, or a control character, shows as '?'.
std::string window_title(std::string_view path);

}  // namespace zelv::hosts

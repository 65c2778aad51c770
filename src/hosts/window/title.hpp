#pragma once

#include <string>
#include <string_view>

namespace zelv::hosts {

// The window's title for the file on show. SDL wants UTF-8: a byte that starts no UTF-8
// character, a control character, or one that reorders or hides text shows as '?'.
std::string window_title(std::string_view path);
// `text` so marked, as it stands.
std::string marked_title(std::string_view text);

}  // namespace zelv::hosts

#pragma once

#include <string>
#include <vector>

namespace zelv::palette {

// The other names in the file's directory that differ from it only in case (ASCII letters), in
// byte order so that the choice does not depend on the directory's order.
std::vector<std::string> case_variants(const std::string& path);

}  // namespace zelv::palette

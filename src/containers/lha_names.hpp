#pragma once

#include <lhasa.h>

#include <string>

// An LZH entry's name read from its header. Part of the archive module.
namespace zelv::containers {

// The name as the header stores it, from its own bytes: liblhasa makes an all-capitals DOS
// name lower case and every '\' a '/', Shift-JIS second bytes too. Level 3 headers, which no
// MSX archiver writes, keep liblhasa's reading.
std::string stored_name(const LHAFileHeader& h);

}  // namespace zelv::containers

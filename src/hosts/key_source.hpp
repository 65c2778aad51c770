#pragma once

#include <cstdint>

namespace zelv::hosts {

// Where a front end reads the keys it gets from standard input. `terminal_when_redirected`: for a
// standard input that is no terminal, the controlling terminal (/dev/tty) when there is one, as
// less and more read them, so that the waits of /k can be answered under
// `find ... | xargs zelv /k`; without a terminal the input stays standard input.
enum class KeySource : std::uint8_t { standard_input, terminal_when_redirected };

}  // namespace zelv::hosts

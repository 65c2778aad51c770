#pragma once

namespace zelv::driver {

// The program: arguments, start-up, the viewing loop, the exit code.
int run_program(int argc, char** argv);

}  // namespace zelv::driver

#pragma once

namespace zelv::screen {

// Thrown from a key poll of the Display when the user has broken the run (CTRL+C, a closed
// window). Front ends only ask for a break; the Display's key poll is the one place that throws.
struct BreakRequested {
  int exit_code;
};

// Asks for a break with the exit code the run should end with; safe in a signal handler.
// Returns the code of a break asked for before, 0 when none was.
int request_break(int exit_code);
bool break_requested();
// The exit code of the break asked for, 0 while none is.
int requested_break();
// Throws BreakRequested when a break is pending.
void throw_if_break_requested();

}  // namespace zelv::screen

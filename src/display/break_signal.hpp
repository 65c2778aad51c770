#pragma once

namespace zelv::display {

// Thrown from a key poll when the user breaks the run (CTRL+C, a closed window).
struct BreakRequested {
  int exit_code;
};

// SIGINT, SIGTERM and SIGHUP ask for a break; the next key poll ends the run. SIGTSTP and SIGCONT
// hand the terminal back and take it again.
void install_break_handlers();
// Throws BreakRequested when a break is pending.
void throw_if_break_requested();
// A front end's own way to break (its window was closed).
void request_break(int exit_code);
// A terminal whose mode must come back even when a second signal ends the process at once, and
// around a stop (CTRL+Z) and continue.
void register_terminal_restore(int fd, const void* saved_termios, const void* raw_termios);
void unregister_terminal_restore(int fd);

}  // namespace zelv::display

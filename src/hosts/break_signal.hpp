#pragma once

namespace zelv::hosts {

// SIGINT, SIGTERM and SIGHUP ask for a break; the next key poll ends the run. SIGTSTP and SIGCONT
// hand the terminal back and take it again; the other signals that end a process put the
// terminal back first, crashes (SIGSEGV, SIGBUS) too except where a sanitizer reports them. A
// signal ignored when the program started stays ignored.
void install_break_handlers();
// A terminal whose mode must come back even when a second signal ends the process at once, and
// around a stop (CTRL+Z) and continue.
void register_terminal_restore(int fd, const void* saved_termios, const void* raw_termios);
void unregister_terminal_restore(int fd);
// Only the terminal's foreground job may read it or set its modes: from the background the
// attempt stops the process (SIGTTIN, SIGTTOU). Safe in a signal handler.
bool in_foreground(int fd);

}  // namespace zelv::hosts

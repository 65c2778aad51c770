#include "hosts/break_signal.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "files/file_io.hpp"
#include "screen/break_request.hpp"

namespace zelv::hosts {
namespace {

// A sanitizer reports the faults it catches with its own handlers; those are left to it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFaultsAreSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kFaultsAreSanitizers = true;
#else
constexpr bool kFaultsAreSanitizers = false;
#endif
#else
constexpr bool kFaultsAreSanitizers = false;
#endif

// A fault from a stack overflow finds no stack left to run its handler on but this one.
alignas(16) char fault_stack[64 * 1024];

// One terminal at most is in raw mode at a time; kept where a signal handler can reach it.
std::atomic<int> restore_fd{-1};
struct termios restore_mode;
struct termios raw_mode;

void set_mode(const struct termios& mode) {
  const int saved_errno = errno;
  const int fd = restore_fd.load();
  if (fd >= 0 && in_foreground(fd)) tcsetattr(fd, TCSANOW, &mode);
  errno = saved_errno;
}

// CTRL+Z: the shell gets the terminal back as it was; on fg the raw mode comes back too.
void on_stop_signal(int) {
  set_mode(restore_mode);
  // signal() and raise() fail only on a bad signal number.
  (void)signal(SIGTSTP, SIG_DFL);
  (void)raise(SIGTSTP);
}

// Set when SIGTSTP was not ignored at start: only then is the stop handler put back.
volatile sig_atomic_t stop_is_ours = 0;

void on_continue_signal(int) {
  set_mode(raw_mode);
  if (stop_is_ours) (void)signal(SIGTSTP, on_stop_signal);
}

// A write blocked on a reader that does not read ends too: one signal is all `kill` sends.
void on_break_signal(int signal_number) {
  files::interrupt_writes();
  if (screen::request_break(128 + signal_number) != 0) {
    // A second signal: nothing polls any more, so end at once with the terminal put back.
    files::remove_temporary_files();
    set_mode(restore_mode);
    _exit(128 + signal_number);
  }
}

// Any other signal that ends the program: the terminal and the files being written first, then
// the signal's own way out.
void on_fatal_signal(int signal_number) {
  files::remove_temporary_files();
  set_mode(restore_mode);
  (void)signal(signal_number, SIG_DFL);
  (void)raise(signal_number);
}

// A signal ignored when the program started stays ignored (nohup, a shell's background job).
bool ignored_from_start(int signal_number) {
  struct sigaction current;
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// False when the signal was ignored from the start and is left so.
bool handle(int signal_number, void (*handler)(int), int flags) {
  if (ignored_from_start(signal_number)) return false;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return sigaction(signal_number, &action, nullptr) == 0;
}

}  // namespace

bool in_foreground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

void install_break_handlers() {
  // No SA_RESTART: a blocked key read returns and sees the break.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) handle(signal_number, on_break_signal, 0);
  stop_is_ours = handle(SIGTSTP, on_stop_signal, SA_RESTART) ? 1 : 0;
  handle(SIGCONT, on_continue_signal, SA_RESTART);
  for (int signal_number :
       {SIGQUIT, SIGABRT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU}) {
    handle(signal_number, on_fatal_signal, SA_RESTART);
  }
  // A crash puts the terminal back too, then ends as the fault would: on return the signal comes
  // again, no longer caught. The faults a sanitizer reports keep its handlers.
  if (kFaultsAreSanitizers) return;
  stack_t fault_stack_info{};
  fault_stack_info.ss_sp = fault_stack;
  fault_stack_info.ss_size = sizeof fault_stack;
  const int stack_flag = sigaltstack(&fault_stack_info, nullptr) == 0 ? SA_ONSTACK : 0;
  for (int signal_number : {SIGSEGV, SIGBUS}) handle(signal_number, on_fatal_signal, stack_flag);
}

void register_terminal_restore(int fd, const void* saved_termios, const void* raw_termios) {
  std::memcpy(&restore_mode, saved_termios, sizeof restore_mode);
  std::memcpy(&raw_mode, raw_termios, sizeof raw_mode);
  restore_fd.store(fd);
}

void unregister_terminal_restore(int fd) {
  int expected = fd;
  restore_fd.compare_exchange_strong(expected, -1);
}

}  // namespace zelv::hosts

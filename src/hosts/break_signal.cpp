#include "hosts/break_signal.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "screen/break_request.hpp"

namespace zelv::hosts {
namespace {

// One terminal at most is in raw mode at a time; kept where a signal handler can reach it.
std::atomic<int> restore_fd{-1};
struct termios restore_mode;
struct termios raw_mode;

// CTRL+Z: the shell gets the terminal back as it was; on fg the raw mode comes back too.
void on_stop_signal(int) {
  const int fd = restore_fd.load();
  if (fd >= 0) tcsetattr(fd, TCSANOW, &restore_mode);
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
}

void on_continue_signal(int) {
  const int saved_errno = errno;
  const int fd = restore_fd.load();
  if (fd >= 0) tcsetattr(fd, TCSANOW, &raw_mode);
  signal(SIGTSTP, on_stop_signal);
  errno = saved_errno;
}

void on_break_signal(int signal_number) {
  if (screen::request_break(128 + signal_number) != 0) {
    // A second signal: nothing polls any more, so end at once with the terminal put back.
    const int fd = restore_fd.load();
    if (fd >= 0) tcsetattr(fd, TCSANOW, &restore_mode);
    _exit(128 + signal_number);
  }
}

}  // namespace

void install_break_handlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_break_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked key read returns and sees the break
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
  action.sa_handler = on_stop_signal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = on_continue_signal;
  sigaction(SIGCONT, &action, nullptr);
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

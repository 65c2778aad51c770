#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/run_binary.hpp"

namespace zelv::testing {

// This process's standard input and output on a pseudo-terminal of its own, for a front end run
// in-process; what is written there is collected, and the streams come back when this is dropped.
class StreamsOnTerminal {
 public:
  explicit StreamsOnTerminal(const PtySize& size) {
    std::string slave_path;
    master_ = open_pseudo_terminal(size, slave_path);
    slave_ = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) std::abort();
    // Drained as it comes: a picture is more than the terminal buffers.
    reader_ = std::thread([this] {
      char chunk[65536];
      for (;;) {
        const ssize_t got = read(master_, chunk, sizeof chunk);
        if (got > 0) {
          written_.append(chunk, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
          continue;
        } else {
          return;  // EIO: the last slave end has closed
        }
      }
    });
    saved_in_ = fcntl(0, F_DUPFD_CLOEXEC, 0);
    saved_out_ = fcntl(1, F_DUPFD_CLOEXEC, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
  }
  ~StreamsOnTerminal() { written(); }
  StreamsOnTerminal(const StreamsOnTerminal&) = delete;
  StreamsOnTerminal& operator=(const StreamsOnTerminal&) = delete;

  // Gives the streams back and returns everything written to the terminal.
  const std::string& written() {
    if (slave_ < 0) return written_;
    restore(saved_in_, 0);
    restore(saved_out_, 1);
    close(slave_);
    slave_ = -1;
    reader_.join();
    close(master_);
    return written_;
  }

 private:
  static void restore(int saved, int fd) {
    if (saved >= 0) {
      dup2(saved, fd);
      close(saved);
    } else {
      close(fd);
    }
  }

  int master_ = -1, slave_ = -1, saved_in_ = -1, saved_out_ = -1;
  std::thread reader_;
  std::string written_;
};

}  // namespace zelv::testing

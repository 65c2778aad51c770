#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace zelv::testing {

// A tmux server of its own, with one pane of a fixed size running `script` under bash.
class Tmux {
 public:
  Tmux(const std::filesystem::path& dir, const std::string& script, int columns = 100,
       int rows = 40) {
    static int count = 0;
    socket_ = "zelv-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    std::ofstream(dir / "script.sh") << "cd '" << dir.string() << "'\n"
                                     << "export LANG=C.UTF-8 LC_ALL=C.UTF-8\n"
                                     << script << "\necho END\nexec sleep 600\n";
    run("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " \"bash --norc --noprofile '" + (dir / "script.sh").string() + "'\"");
  }
  ~Tmux() {
    run("kill-server");
    const char* tmpdir = std::getenv("TMUX_TMPDIR");
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(tmpdir ? tmpdir : "/tmp") /
                                ("tmux-" + std::to_string(getuid())) / socket_,
                            ignored);
  }

  std::string capture(bool escapes = false) const {
    // From the start of the history: a picture may have scrolled up.
    return output("capture-pane -p -N -S -" + std::string(escapes ? " -e" : ""));
  }
  void keys(const std::string& keys) const { run("send-keys " + keys); }
  std::string pane_title() const { return output("display-message -p '#{pane_title}'"); }
  // Waits until the pane shows `text`.
  bool wait_for(const std::string& text,
                std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string command(const std::string& rest) const {
    return "env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -f /dev/null -L " + socket_ + " " +
           rest;
  }
  void run(const std::string& rest) const {
    [[maybe_unused]] const int status = std::system((command(rest) + " >/dev/null 2>&1").c_str());
  }
  std::string output(const std::string& rest) const {
    std::string text;
    if (FILE* pipe = popen(command(rest).c_str(), "r")) {
      char chunk[65536];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        text.append(chunk, n);
      pclose(pipe);
    }
    return text;
  }
  std::string socket_;
};

}  // namespace zelv::testing

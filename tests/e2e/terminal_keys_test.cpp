// Where the keys of /k come from when standard input was given to something else.
#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <string>

#include "sample_dumps.hpp"
#include "support/e2e_fixture.hpp"
#include "support/run_binary.hpp"

namespace zelv {
namespace {

namespace fs = std::filesystem;

class TerminalKeys : public testing::InDirectory {
 protected:
  void SetUp() override {
    InDirectory::SetUp();
    testing::write_file(dir_ / "A.SC8", samples::screen8_gradient());
    testing::write_file(dir_ / "B.SC8", samples::screen8_gradient());
  }
};

bool echoes(int terminal) {
  struct termios modes {};
  EXPECT_EQ(tcgetattr(terminal, &modes), 0);
  return (modes.c_lflag & ECHO) != 0;
}

// As under `find ... | xargs zelv /k`: standard input is /dev/null, the terminal is still the
// controlling one, and each wait takes its key from there, whether the pictures are shown there
// or not.
TEST_F(TerminalKeys, WaitsTakeTheirKeysFromTheControllingTerminal) {
  for (const char* display :
       {"--display=none --verbose", "--display=terminal --terminal=symbols"}) {
    SCOPED_TRACE(display);
    testing::RunSetup setup;
    setup.cwd = dir_;
    setup.terminal = testing::PtySize{};
    testing::Child run = testing::spawn_command(
        {"/bin/sh", "-c", std::string("exec \"$0\" ") + display + " /k A.SC8 B.SC8 </dev/null",
         ZELV_BINARY},
        setup);
    std::string seen;
    ASSERT_TRUE(testing::read_until(run, "A.SC8\r\n", seen)) << seen;
    ASSERT_TRUE(testing::read_until(run, "\a\r\n", seen)) << seen;
    // Waiting on the terminal, in its own mode: a run that read the ended input would go on.
    EXPECT_FALSE(echoes(run.input()));
    EXPECT_EQ(seen.find("B.SC8"), std::string::npos) << seen;
    ASSERT_EQ(write(run.input(), "k", 1), 1);
    ASSERT_TRUE(testing::read_until(run, "B.SC8\r\n", seen)) << seen;
    seen.erase(0, seen.find("B.SC8\r\n"));
    ASSERT_TRUE(testing::read_until(run, "\a\r\n", seen)) << seen;
    ASSERT_EQ(write(run.input(), "k", 1), 1);
    const int status = run.wait();
    EXPECT_EQ(testing::exit_code_of(status), 0);
    EXPECT_TRUE(echoes(run.input())) << "the terminal is given back as it was";
  }
}

// A run that saves its pictures and takes over a second tells how far it is on a terminal's
// standard error, in one line taken away at the end; never into a file.
TEST_F(TerminalKeys, ALongSavingRunShowsItsProgressOnATerminalOnly) {
  for (const char* to : {"", " 2>err.log"}) {
    SCOPED_TRACE(to);
    testing::RunSetup setup;
    setup.cwd = dir_;
    setup.terminal = testing::PtySize{};
    testing::Child run = testing::spawn_command(
        {"/bin/sh", "-c",
         std::string("\"$0\" --export=out --delay=1.1 A.SC8 B.SC8") + to + "; echo END",
         ZELV_BINARY},
        setup);
    // The slideshow's wait holds the run past the second before the next file.
    std::string seen;
    ASSERT_TRUE(testing::read_until(run, "END", seen)) << seen;
    EXPECT_EQ(testing::exit_code_of(run.wait()), 0);
    const std::size_t line = seen.find("\rzelv: 1 of 2 files, ");
    if (*to == '\0') {
      ASSERT_NE(line, std::string::npos) << seen;
      EXPECT_NE(seen.find("\r\x1b[K", line + 1), std::string::npos) << seen;
    } else {
      EXPECT_EQ(line, std::string::npos) << seen;
      EXPECT_EQ(testing::read_file(dir_ / "err.log").size(), 0u);
    }
    EXPECT_TRUE(fs::exists(dir_ / "out/B.SC8.png"));
    fs::remove_all(dir_ / "out");
  }
}

// No terminal at all: the ended input lets every wait go on at once, as before.
TEST_F(TerminalKeys, WithoutATerminalTheEndedInputLetsTheWaitsGoOn) {
  testing::RunSetup setup;
  setup.cwd = dir_;
  setup.no_input = true;
  const auto r = testing::run_command(
      {"/usr/bin/setsid", "-w", ZELV_BINARY, "--display=none", "--verbose", "/k", "A.SC8", "B.SC8"},
      setup);
  EXPECT_EQ(r.out, "A.SC8\n\a\nB.SC8\n\a\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
}  // namespace zelv

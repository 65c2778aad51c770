#include "hosts/stdin_keys.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "screen/break_request.hpp"
#include "screen/screen_model.hpp"
#include "support/run_binary.hpp"

namespace zelv::hosts {
namespace {

using namespace zelv::screen;

TEST(StdinKeysTest, OneByteAtATimeThenNothingAfterTheEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "ab", 2), 2);
  close(fds[1]);
  StdinKeys keys(fds[0]);
  EXPECT_TRUE(keys.key_waiting());
  EXPECT_EQ(keys.read_key(), 'a');
  EXPECT_EQ(keys.read_key(), 'b');
  EXPECT_FALSE(keys.key_waiting());
  EXPECT_TRUE(keys.ended());
  EXPECT_EQ(keys.read_key(), std::nullopt);
  close(fds[0]);
}

// What the break handlers do: ask for the break, and so cut a blocked read short.
extern "C" void ask_for_break(int) { request_break(130); }

TEST(StdinKeysTest, ABreakEndsTheWaitWithNoKeyAndTheInputStillOpen) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  struct sigaction action {
  }, saved{};
  action.sa_handler = ask_for_break;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
  StdinKeys keys(fds[0]);
  // Signalled until the read is left: one that comes before it blocks would be missed.
  std::atomic<bool> left{false};
  const pthread_t reader = pthread_self();
  std::thread breaker([&] {
    while (!left) {
      pthread_kill(reader, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::optional<std::uint8_t> key = 'x';
  EXPECT_NO_THROW(key = keys.read_key());
  left = true;
  breaker.join();
  EXPECT_EQ(key, std::nullopt);
  EXPECT_FALSE(keys.ended());
  // The break is over for the tests that follow; a key typed now is still read.
  request_break(0);
  ASSERT_EQ(write(fds[1], "a", 1), 1);
  EXPECT_EQ(keys.read_key(), 'a');
  sigaction(SIGUSR1, &saved, nullptr);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace zelv::hosts

// The terminal's keys as bytes: one key press is one key, whatever it sends.
#include "hosts/key_sequences.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "hosts/stdin_keys.hpp"
#include "screen/display.hpp"
#include "support/scripted_front_end.hpp"

namespace zelv::hosts {
namespace {

using screen::Key;
using screen::KeyAction;

ParsedKey parse(std::string_view bytes, bool more_may_come = true) {
  return parse_key(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   more_may_come);
}

ParsedKey key(KeyAction action, std::size_t length, std::uint8_t code = 0x1B) {
  return {KeyParse::key, length, Key{action, code}};
}
ParsedKey unknown(std::size_t length) { return {KeyParse::unknown, length, {}}; }
const ParsedKey kIncomplete{};

struct Case {
  const char* name;
  std::string bytes;
  ParsedKey parsed;
  bool more_may_come = true;
};

TEST(KeySequences, EveryKeyIsReadWhole) {
  const Case cases[] = {
      {"Up", "\x1b[A", key(KeyAction::previous, 3)},
      {"Down", "\x1b[B", key(KeyAction::next, 3)},
      {"Right", "\x1b[C", key(KeyAction::next, 3)},
      {"Left", "\x1b[D", key(KeyAction::previous, 3)},
      {"Home", "\x1b[H", key(KeyAction::first, 3)},
      {"End", "\x1b[F", key(KeyAction::last, 3)},
      {"Home ~", "\x1b[1~", key(KeyAction::first, 4)},
      {"End ~", "\x1b[4~", key(KeyAction::last, 4)},
      {"rxvt Home", "\x1b[7~", key(KeyAction::first, 4)},
      {"rxvt End", "\x1b[8~", key(KeyAction::last, 4)},
      {"PageUp", "\x1b[5~", key(KeyAction::previous, 4)},
      {"PageDown", "\x1b[6~", key(KeyAction::next, 4)},
      {"SS3 Up", "\x1bOA", key(KeyAction::previous, 3)},
      {"SS3 Down", "\x1bOB", key(KeyAction::next, 3)},
      {"SS3 Right", "\x1bOC", key(KeyAction::next, 3)},
      {"SS3 Left", "\x1bOD", key(KeyAction::previous, 3)},
      {"SS3 Home", "\x1bOH", key(KeyAction::first, 3)},
      {"SS3 End", "\x1bOF", key(KeyAction::last, 3)},
      {"CTRL+Right", "\x1b[1;5C", key(KeyAction::next, 6)},
      {"Shift+PageUp", "\x1b[5;2~", key(KeyAction::previous, 6)},
      {"followed by more keys", "\x1b[Cxyz", key(KeyAction::next, 3)},
      {"space", " ", key(KeyAction::next, 1, ' ')},
      {"Enter", "\r", key(KeyAction::next, 1, '\r')},
      {"Enter through ICRNL", "\n", key(KeyAction::next, 1, '\n')},
      {"n", "n", key(KeyAction::next, 1, 'n')},
      {"Backspace", "\x7f", key(KeyAction::previous, 1, 0x7F)},
      {"CTRL+H", "\b", key(KeyAction::previous, 1, '\b')},
      {"p", "p", key(KeyAction::previous, 1, 'p')},
      {"q", "q", key(KeyAction::quit, 1, 'q')},
      {"f is no key of a terminal's", "f", key(KeyAction::other, 1, 'f')},
      {"Q", "Q", key(KeyAction::other, 1, 'Q')},
      {"a katakana", "\xb1", key(KeyAction::other, 1, 0xB1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.bytes, c.more_may_come), c.parsed);
  }
}

TEST(KeySequences, EscapeAloneOnlyOnceItsWaitIsOver) {
  const Case cases[] = {
      {"Escape, more may come", "\x1b", kIncomplete},
      {"Escape alone", "\x1b", key(KeyAction::quit, 1), false},
      {"Escape twice", "\x1b\x1b", key(KeyAction::quit, 1)},
      {"Escape before an arrow", "\x1b\x1b[A", key(KeyAction::quit, 1)},
      // Split reads: the sequence so far waits for the rest.
      {"CSI begun", "\x1b[", kIncomplete},
      {"CSI parameters", "\x1b[5", kIncomplete},
      {"CSI with modifier", "\x1b[1;", kIncomplete},
      {"SS3 begun", "\x1bO", kIncomplete},
      {"answer begun", "\x1b_Gi=31;OK", kIncomplete},
      {"answer's terminator begun", "\x1b_Gi=31;OK\x1b", kIncomplete},
      // The wait is over: what came is one key of no action of its own.
      {"CSI cut short", "\x1b[5", unknown(3), false},
      {"SS3 cut short", "\x1bO", unknown(2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.bytes, c.more_may_come), c.parsed);
  }
}

TEST(KeySequences, SequencesNotKnownAreTakenWholeForWhoeverKnowsThem) {
  const std::string flood = "\x1b[" + std::string(kMaxSequenceLength, '1');
  const Case cases[] = {
      {"F5", "\x1b[15~", unknown(5)},
      {"Insert", "\x1b[2~", unknown(4)},
      {"Delete", "\x1b[3~x", unknown(4)},
      {"F1", "\x1bOP", unknown(3)},
      {"F11", "\x1b[23~", unknown(5)},
      {"a final byte no key has", "\x1b[Z", unknown(3)},
      {"Home with two numbers", "\x1b[1;2;3H", unknown(8)},
      {"a modifier that is no number", "\x1b[1;:C", unknown(6)},
      {"device attributes", "\x1b[?62;4c", unknown(8)},
      {"kitty's answer", "\x1b_Gi=31;OK\x1b\\q", unknown(12)},
      {"an OSC ended by a bell", "\x1b]11;rgb:0/0/0\a", unknown(15)},
      {"Alt+x", "\x1bx", unknown(2)},
      {"broken off by a control byte", "\x1b[1\x03", unknown(3)},
      {"SS3 broken off", "\x1bO\r", unknown(2)},
      {"too long to wait for", flood, unknown(flood.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.bytes, c.more_may_come), c.parsed);
  }
}

// ---- read from a file descriptor -------------------------------------------------------------

class PipeKeys : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void end_input() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(PipeKeys, EachKeyOnceAndTheRestLeftInTheInput) {
  StdinKeys keys(fds_[0]);
  type("\x1b[C\x1b[Dq\x1b[15~ ");
  EXPECT_EQ(keys.read_key_press(), (Key{KeyAction::next, 0x1B}));
  EXPECT_EQ(keys.read_key(), 0x1B);  // the renderer's poll takes a whole key too
  EXPECT_EQ(keys.read_key_press(), (Key{KeyAction::quit, 'q'}));
  EXPECT_EQ(keys.read_key_press(), (Key{KeyAction::other, 0x1B}));
  EXPECT_EQ(keys.read_key(), ' ');
  // Nothing is read ahead of the key asked for: the next reader finds the rest.
  type("ab");
  EXPECT_EQ(keys.read_key(), 'a');
  char rest = 0;
  EXPECT_EQ(read(fds_[0], &rest, 1), 1);
  EXPECT_EQ(rest, 'b');
}

TEST_F(PipeKeys, APollWaitsForTheRestOfASequenceAndNeverBlocks) {
  StdinKeys keys(fds_[0]);
  type("\x1b[");
  EXPECT_FALSE(keys.key_waiting());
  type("6~");
  std::this_thread::sleep_for(std::chrono::milliseconds(2));  // past the pipe's poll interval
  EXPECT_TRUE(keys.key_waiting());
  EXPECT_EQ(keys.read_key_press(), (Key{KeyAction::next, 0x1B}));
}

TEST_F(PipeKeys, ALoneEscapeIsEscapeOnceItsWaitIsOver) {
  StdinKeys keys(fds_[0]);
  type("\x1b");
  EXPECT_FALSE(keys.key_waiting());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(keys.read_key_press(), (Key{KeyAction::quit, 0x1B}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kEscapeWaitMs - 5));
  // A poll finds it too, once its wait from the poll that read it is over; an ended input ends a
  // sequence begun at once.
  type("\x1b");
  EXPECT_FALSE(keys.key_waiting());
  std::this_thread::sleep_for(std::chrono::milliseconds(kEscapeWaitMs + 5));
  EXPECT_TRUE(keys.key_waiting());
  EXPECT_EQ(keys.read_key(), 0x1B);
  type("\x1b[");
  end_input();
  EXPECT_EQ(keys.read_key_press(), (Key{KeyAction::other, 0x1B}));
  EXPECT_EQ(keys.read_key_press(), std::nullopt);
}

// A flood held back by the program is no more than one key's bytes: the rest waits in the pipe.
TEST_F(PipeKeys, AFloodOfSequenceBytesIsCutAndNeverHeldWhole) {
  StdinKeys keys(fds_[0]);
  type("\x1b[" + std::string(1000, '1') + "C");
  EXPECT_EQ(keys.read_key_press(), (Key{KeyAction::other, 0x1B}));
  EXPECT_EQ(keys.read_key(), '1');
  int pending = 0;
  while (keys.key_waiting()) {
    keys.read_key();
    ++pending;
  }
  // The ones the first two keys left, and the C.
  EXPECT_EQ(pending, 1000 - (static_cast<int>(kMaxSequenceLength) - 2) - 1 + 1);
}

// A front end that knows only characters: the Display's wait tells their actions.
TEST(DisplayKeys, TheWaitTellsWhatEachKeyAsksFor) {
  testing::ScriptedFrontEnd keys({{1, 'q'}, {1, ' '}, {1, 0x7F}, {1, 0x1B}, {1, 'x'}});
  screen::Display display(keys);
  EXPECT_EQ(display.wait_for_action(), KeyAction::quit);
  EXPECT_EQ(display.wait_for_action(), KeyAction::next);
  EXPECT_EQ(display.wait_for_action(), KeyAction::previous);
  EXPECT_EQ(display.wait_for_action(), KeyAction::quit);
  EXPECT_EQ(display.read_key(), 'x');  // the same keys, one at a time, whichever reads
  EXPECT_EQ(display.wait_for_action(), std::nullopt);
}

}  // namespace
}  // namespace zelv::hosts

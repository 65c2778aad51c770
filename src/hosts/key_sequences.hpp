#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/key_action.hpp"

// The keys in the bytes a terminal sends: one byte for most, an escape sequence for the arrows
// and their like (CSI `ESC [ ... final` and SS3 `ESC O x`), Escape alone as one byte that no
// other follows soon.
namespace zelv::hosts {

enum class KeyParse {
  key,         // a key this reader knows
  incomplete,  // the start of a sequence: more bytes may make it whole
  unknown,     // a whole sequence this reader does not know: another key, or a terminal's answer
};

struct ParsedKey {
  KeyParse outcome = KeyParse::incomplete;
  std::size_t length = 0;  // the bytes it takes; 0 while incomplete
  screen::Key key{};       // for `key`
  friend bool operator==(const ParsedKey&, const ParsedKey&) = default;
};

// How long the bytes after an Escape may take to come before it counts as Escape alone.
inline constexpr int kEscapeWaitMs = 30;
// No sequence is longer: a flood of parameter bytes cannot hold the input for ever.
inline constexpr std::size_t kMaxSequenceLength = 64;

// The key at the start of `bytes` (not empty). `more_may_come` is false once the Escape's wait
// is over or the input has ended: what has come is then taken as it stands.
ParsedKey parse_key(std::span<const std::uint8_t> bytes, bool more_may_come);

}  // namespace zelv::hosts

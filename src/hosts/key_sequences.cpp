#include "hosts/key_sequences.hpp"

#include <string_view>

#include "screen/keys.hpp"

namespace zelv::hosts {

using screen::kEscapeCode;
using screen::Key;
using screen::key_named;
using screen::NamedKey;

namespace {

constexpr std::uint8_t kBell = 0x07;

constexpr bool in_range(std::uint8_t byte, std::uint8_t low, std::uint8_t high) {
  return byte >= low && byte <= high;
}
constexpr bool parameter_byte(std::uint8_t byte) { return in_range(byte, 0x30, 0x3F); }
constexpr bool intermediate_byte(std::uint8_t byte) { return in_range(byte, 0x20, 0x2F); }
constexpr bool final_byte(std::uint8_t byte) { return in_range(byte, 0x40, 0x7E); }

constexpr ParsedKey known(NamedKey key, std::size_t length) {
  return {KeyParse::key, length, Key{screen::viewer_action_of(key_named(key)), kEscapeCode}};
}
constexpr ParsedKey unknown(std::size_t length) { return {KeyParse::unknown, length, {}}; }

// The bytes ran out inside a sequence.
ParsedKey cut_short(std::span<const std::uint8_t> bytes, bool more_may_come) {
  if (more_may_come && bytes.size() < kMaxSequenceLength) return {};
  return unknown(bytes.size());
}

// The cursor keys' finals, in CSI and SS3 alike.
constexpr bool cursor_final(std::uint8_t final, NamedKey& key) {
  switch (final) {
    case 'A':
      key = NamedKey::up;
      return true;
    case 'B':
      key = NamedKey::down;
      return true;
    case 'C':
      key = NamedKey::right;
      return true;
    case 'D':
      key = NamedKey::left;
      return true;
    case 'H':
      key = NamedKey::home;
      return true;
    case 'F':
      key = NamedKey::end;
      return true;
    default:
      return false;
  }
}

// `ESC [ n ~`: 1 and 7 Home, 4 and 8 End (xterm, rxvt), 5 PageUp, 6 PageDown.
constexpr bool tilde_key(std::string_view number, NamedKey& key) {
  if (number.size() != 1) return false;
  switch (number[0]) {
    case '1':
    case '7':
      key = NamedKey::home;
      return true;
    case '4':
    case '8':
      key = NamedKey::end;
      return true;
    case '5':
      key = NamedKey::page_up;
      return true;
    case '6':
      key = NamedKey::page_down;
      return true;
    default:
      return false;
  }
}

constexpr bool all_digits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// The key of CSI parameters and final, when they are one this reader knows. A key held with
// Shift, Alt or CTRL (`1;5C`, `5;2~`) is the same key.
bool csi_key(std::string_view parameters, std::uint8_t final, NamedKey& key) {
  std::string_view number = parameters.substr(0, parameters.find(';'));
  if (number.size() < parameters.size() && !all_digits(parameters.substr(number.size() + 1))) {
    return false;
  }
  if (final == '~') return tilde_key(number, key);
  return (number.empty() || number == "1") && cursor_final(final, key);
}

ParsedKey control_sequence(std::span<const std::uint8_t> bytes, bool more_may_come) {
  std::size_t at = 2;
  while (at < bytes.size() && parameter_byte(bytes[at])) ++at;
  const std::size_t parameters_end = at;
  while (at < bytes.size() && intermediate_byte(bytes[at])) ++at;
  if (at == bytes.size()) return cut_short(bytes, more_may_come);
  // Broken off by a byte no sequence holds: that byte is read afresh.
  if (!final_byte(bytes[at])) return unknown(at);
  const std::string_view parameters(reinterpret_cast<const char*>(bytes.data()) + 2,
                                    parameters_end - 2);
  NamedKey key{};
  if (parameters_end == at && csi_key(parameters, bytes[at], key)) return known(key, at + 1);
  return unknown(at + 1);
}

ParsedKey single_shift(std::span<const std::uint8_t> bytes, bool more_may_come) {
  if (bytes.size() == 2) return cut_short(bytes, more_may_come);
  if (!final_byte(bytes[2])) return unknown(2);
  NamedKey key{};
  if (cursor_final(bytes[2], key)) return known(key, 3);
  return unknown(3);  // F1 to F4 and the keypad
}

// APC, DCS, OSC, PM and SOS: what terminals answer with, up to `ESC \` (or a bell for OSC).
ParsedKey control_string(std::span<const std::uint8_t> bytes, bool more_may_come) {
  for (std::size_t at = 2; at < bytes.size(); ++at) {
    if (bytes[at] == kBell) return unknown(at + 1);
    if (bytes[at] == kEscapeCode && at + 1 < bytes.size() && bytes[at + 1] == '\\') {
      return unknown(at + 2);
    }
  }
  return cut_short(bytes, more_may_come);
}

}  // namespace

ParsedKey parse_key(std::span<const std::uint8_t> bytes, bool more_may_come) {
  const std::uint8_t first = bytes[0];
  if (first != kEscapeCode) return {KeyParse::key, 1, Key{screen::action_of_code(first), first}};
  const ParsedKey lone_escape = known(NamedKey::escape, 1);
  if (bytes.size() == 1) return more_may_come ? ParsedKey{} : lone_escape;
  switch (bytes[1]) {
    case '[':
      return control_sequence(bytes, more_may_come);
    case 'O':
      return single_shift(bytes, more_may_come);
    case '_':
    case 'P':
    case ']':
    case '^':
    case 'X':
      return control_string(bytes, more_may_come);
    case kEscapeCode:
      return lone_escape;
    default:
      return unknown(2);  // Alt with a key
  }
}

}  // namespace zelv::hosts

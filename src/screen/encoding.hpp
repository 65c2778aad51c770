#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The run's output encoding: UTF-8, or Shift-JIS (CP932) where the locale asks for it.
namespace zelv::screen {

bool locale_is_shift_jis();

// The program's own texts are written in UTF-8; this gives them in CP932.
std::string utf8_to_shift_jis(std::string_view utf8);

inline constexpr char32_t kUndecodable = U'\uFFFD';

// The character at `pos` of text in the given encoding, advancing `pos`. A byte that starts no
// character of it is tried as Shift-JIS (names copied from MSX or PC-98 disks), else it is
// kUndecodable, one byte long.
char32_t decode_next(std::string_view bytes, std::size_t& pos, bool shift_jis);

// The UTF-8 character at `pos`, which must be before the end, advancing `pos`. Nothing, with
// `pos` left alone, where no well-formed one starts (overlong forms and surrogates are not).
std::optional<char32_t> decode_utf8(std::string_view bytes, std::size_t& pos);

// A character that is not shown but changes what is: the bidirectional controls (embeddings,
// overrides, isolates and marks) and the invisible joiners and spaces. A name holding one is
// not the name it reads as.
constexpr bool is_disguising(char32_t code) {
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
         (code >= 0x200B && code <= 0x200F) || code == 0x061C || code == 0x2060 || code == 0xFEFF;
}

// 2 when CP932 holds the character as a double-byte one, 1 when single-byte, 0 when not at all.
int shift_jis_length(char32_t code);

}  // namespace zelv::screen

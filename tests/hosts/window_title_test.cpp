// The window's title, and the UTF-8 decoder it shares with the text screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/window/title.hpp"
#include "screen/encoding.hpp"

namespace zelv {
namespace {

TEST(WindowTitle, ShowsThePathWithMarksForWhatIsNoText) {
  struct Case {
    std::string path;
    std::string title;
  };
  for (const Case& c : {
           Case{"A.SC5", "ZELV - A.SC5"},
           Case{"pics/\u65E5\u672C.SC7", "ZELV - pics/\u65E5\u672C.SC7"},
           Case{"\U0001F600.SC8", "ZELV - \U0001F600.SC8"},
           Case{"\x83\x41.SC5", "ZELV - ?A.SC5"},  // a Shift-JIS name
           Case{"a\tb\x7F", "ZELV - a?b?"},
           Case{"\xE3\x81", "ZELV - ??"},            // cut short
           Case{"\xC0\xAF", "ZELV - ??"},            // overlong '/'
           Case{"\xED\xA0\x80", "ZELV - ???"},       // a surrogate
           Case{"\xF4\x90\x80\x80", "ZELV - ????"},  // past U+10FFFF
           Case{"", "ZELV - "},
           Case{"A\u202Egpj.SC5", "ZELV - A?gpj.SC5"},  // a name that reads as another
           Case{"\u2066\u200F\u061C\u200B\u2060\uFEFF.SC8", "ZELV - ??????.SC8"},
       }) {
    EXPECT_EQ(hosts::window_title(c.path), c.title);
  }
}

TEST(EncodingUtf8, DecodesOneWellFormedCharacterOrLeavesThePosition) {
  struct Case {
    std::string bytes;
    std::size_t from;
    std::optional<char32_t> code;
    std::size_t to;
  };
  const Case cases[] = {
      {"A", 0, U'A', 1},
      {"\xC3\xA9", 0, U'\u00E9', 2},
      {"x\xE3\x82\xA2", 1, U'\u30A2', 4},
      {"\xF0\x9F\x98\x80", 0, U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", 0, U'\U0010FFFF', 4},
      {"\xEF\xBF\xBD", 0, U'\uFFFD', 3},  // written in the text: a character like any other
      {"\x80", 0, std::nullopt, 0},
      {"\xFF", 0, std::nullopt, 0},
      {"\xC3", 0, std::nullopt, 0},
      {"\xC3"
       "A",
       0, std::nullopt, 0},
      {"\xE3\x82", 0, std::nullopt, 0},
      {"\xC0\xAF", 0, std::nullopt, 0},
      {"\xE0\x80\xAF", 0, std::nullopt, 0},
      {"\xED\xA0\x80", 0, std::nullopt, 0},
      {"\xF4\x90\x80\x80", 0, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    std::size_t pos = c.from;
    EXPECT_EQ(screen::decode_utf8(c.bytes, pos), c.code);
    EXPECT_EQ(pos, c.to);
  }
}

TEST(EncodingUtf8, AReplacementCharacterInTheTextIsNoUndecodableByte) {
  const std::string text =
      "\xEF\xBF\xBD"
      "A";
  std::vector<char32_t> codes;
  for (std::size_t pos = 0; pos < text.size();)
    codes.push_back(screen::decode_next(text, pos, false));
  EXPECT_EQ(codes, (std::vector<char32_t>{U'\uFFFD', U'A'}));
}

}  // namespace
}  // namespace zelv

#include "output/output_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_binary.hpp"

namespace zelv::output {
namespace {

// `first`, then `piece` n times.
std::string repeated(std::string_view first, int n, std::string_view piece) {
  std::string out(first);
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// A cut never splits a character: a UTF-8 sequence when the name is UTF-8 up to the cut, else a
// Shift-JIS pair, whose second byte may be any of 0x40 to 0xFC.
TEST(OutputNames, CutsKeepCharactersWhole) {
  struct Case {
    std::string name;
    std::size_t room, cut;
  };
  const Case cases[] = {
      {"ABCDEF", 4, 4},
      {"ABC", 10, 3},
      {"AB\xE3\x82\xA2Z", 3, 2},  // a UTF-8 sequence split
      {"AB\xE3\x82\xA2Z", 4, 2},
      {"AB\xE3\x82\xA2Z", 5, 5},
      {"A\xF0\x9F\x98\x80", 4, 1},  // four bytes
      {"A\x82\xA0\x82\xA0", 4, 3},  // Shift-JIS: the second pair split
      {"A\x82\xA0\x82\xA0", 3, 3},
      {"\x82\xA0\x82\xA0", 3, 2},
      {"\x83\x41\x83\x41", 3, 2},  // a second byte below 0x80
      {"\xB1\xB2\xB3", 2, 2},      // half-width katakana: one byte each
      {"\x82\xA0"
       "A\xE3\x82\xA2",
       5, 5},              // not UTF-8 from the start: pairs, not sequences
      {"\xE3\x82", 1, 0},  // a sequence cut short is no UTF-8, but a Shift-JIS pair
  };
  for (const Case& c : cases) EXPECT_EQ(character_cut(c.name, c.room), c.cut) << c.name;
}

TEST(OutputNames, LongShiftJisNamesKeepEveryByteThatFits) {
  const std::string name = repeated("A", 125, "\x82\xA0").append(".SC8");
  EXPECT_EQ(fitted_name(name, 4), repeated("A", 125, "\x82\xA0"));
  EXPECT_EQ(fitted_name(name, 9), repeated("A", 122, "\x82\xA0"));
}

// Every writer of a run takes its names from one registry: the same directory named two ways
// is one directory, and a second claim of a name gets "~2" (cut so that it fits).
TEST(OutputNames, OneRegistryForEveryWriter) {
  const auto dir = testing::fresh_dir("names");
  OutputNames names;
  const std::string plain = dir.string(), dotted = dir.string() + "/./";
  EXPECT_EQ(names.claim(plain, "0001-", "B.SC8", ".png"), plain + "/0001-B.SC8.png");
  EXPECT_EQ(names.claim(dotted, "", "0001-B.SC8", ".png"), dotted + "0001-B.SC8~2.png");
  EXPECT_EQ(names.claim(plain, "", "0001-B.SC8", ".png"), plain + "/0001-B.SC8~3.png");
  EXPECT_EQ(names.claim(plain + "/other", "", "0001-B.SC8", ".png"),
            plain + "/other/0001-B.SC8.png");
  const std::string longest(251, 'L');
  EXPECT_EQ(names.claim(plain, "", longest, ".png"), plain + "/" + longest + ".png");
  EXPECT_EQ(names.claim(plain, "", longest, ".png"),
            plain + "/" + std::string(249, 'L') + "~2.png");
  std::filesystem::remove_all(dir);
}

// --tree's names: each folder a name of its own, never one that climbs out of the directory.
TEST(OutputNames, FoldersOfANameAreFoldersBelowTheDirectory) {
  OutputNames names;
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"games/SD-1.DSK/TITLE.SC5", "out/games/SD-1.DSK/TITLE.SC5.png"},
      {"games/SD-1.DSK/TITLE.SC5", "out/games/SD-1.DSK/TITLE.SC5~2.png"},
      {"TITLE.SC5", "out/TITLE.SC5.png"},
      {"../x/./A.SC5", "out/_/x/_/A.SC5.png"},
      {"/a//A.SC5", "out/_/a/_/A.SC5.png"},
  };
  for (const auto& c : cases) {
    const std::string path = names.claim("out", "", c.name, ".png");
    EXPECT_EQ(path, c.path) << c.name;
    const bool folders = std::string_view(c.name).find('/') != std::string_view::npos;
    EXPECT_EQ(folders_of(path, c.name),
              folders ? std::string_view(path).substr(0, path.rfind('/') + 1) : "");
  }
}

}  // namespace
}  // namespace zelv::output

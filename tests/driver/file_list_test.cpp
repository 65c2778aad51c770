#include "driver/file_list.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "format/dump.hpp"
#include "support/run_binary.hpp"

namespace zelv::driver {
namespace {

struct PathCase {
  std::string argument;
  bool names_directory;
  std::string pattern;
  std::string prefix;
};

TEST(PathArgument, GivesPatternAndPrefix) {
  const PathCase cases[] = {
      {"PIC.SC5", false, "PIC.SC5", ""},
      {"*.SC8", false, "*.SC8", ""},
      {"pics/", false, "pics/*.*", "pics/"},
      {"PICS\\", false, "PICS\\*.*", "PICS\\"},
      {"A:", false, "A:*.*", "A:"},
      {"A:PIC.SC5", false, "A:PIC.SC5", "A:"},
      {"pics\\sub\\*.SC?", false, "pics\\sub\\*.SC?", "pics\\sub\\"},
      {"../pics/A.SC7", false, "../pics/A.SC7", "../pics/"},
      {"pics", true, "pics/*.*", "pics/"},
      {"", false, "", ""},
  };
  for (const PathCase& c : cases) {
    const PathSearch spec = parse_path_argument(c.argument, c.names_directory);
    EXPECT_EQ(spec.search_pattern, c.pattern) << c.argument;
    EXPECT_EQ(spec.dir_prefix, c.prefix) << c.argument;
  }
}

TEST(PathArgument, ShiftJisTrailByteOfBackslashEndsTheDirectory) {
  // 0x95 0x5C is one double-byte character; its second byte still counts as a backslash.
  const PathSearch spec = parse_path_argument(
      "\x95\x5C"
      "A.SC5",
      false);
  EXPECT_EQ(spec.dir_prefix, "\x95\x5C");
}

TEST(Wildcard, MatchesLikeTheDirectorySearch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "PIC.SC5", true},    {"*.*", "README", true},      {"*.SC5", "pic.sc5", true},
      {"*.SC5", "PIC.SC7", false}, {"P?C.SC5", "PIC.SC5", true}, {"P?C.SC5", "PC.SC5", false},
      {"*.SC?", "A.SCC", true},    {"*.SC?", "A.SC", false},     {"PIC.*", "PIC", true},
      {"PIC.*", "PICTURE", false}, {"PIC.SC5", "pic.SC5", true}, {"*", "a.b.c", true},
      {"a*b*c", "aXbYc", true},    {"a*b*c", "aXbY", false},     {"", "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST(SplitName, BaseNameKeepsTheDirectoryAndExtensionIsTheNamesOwn) {
  struct Case {
    const char* prefix;
    const char* name;
    const char* base;
    const char* extension;
  };
  const Case cases[] = {
      {"", "PIC.SC5", "PIC", "SC5"},     {"my.pics/", "PIC.SC5", "my.pics/PIC", "SC5"},
      {"../", "A.B.SC7", "../A", "SC7"}, {"", "NOEXT", "NOEXT", ""},
      {"", "TRAIL.", "TRAIL", ""},
  };
  for (const Case& c : cases) {
    const NameParts parts = split_name(c.prefix, c.name);
    EXPECT_EQ(parts.base_name, c.base);
    EXPECT_EQ(parts.extension, c.extension);
  }
}

TEST(ScreenKindTable, OnlyTheThirdCharacterCounts) {
  struct Case {
    const char* extension;
    ScreenKind kind;
  };
  const Case cases[] = {
      {"SC5", ScreenKind::screen5},  {"GE5", ScreenKind::screen5},  {"SC7", ScreenKind::screen7},
      {"sr8", ScreenKind::screen8},  {"SCC", ScreenKind::screen12}, {"scc", ScreenKind::screen12},
      {"SRS", ScreenKind::screen12}, {"pis", ScreenKind::screen12}, {"PIC", ScreenKind::screen12},
      {"TXT", ScreenKind::none},     {"S5", ScreenKind::none},      {"", ScreenKind::none},
      {"SC55", ScreenKind::screen5}, {"SC6", ScreenKind::none},
  };
  for (const Case& c : cases) EXPECT_EQ(kind_from_extension(c.extension), c.kind) << c.extension;
}

TEST(HeaderTest, AcceptsOnlyABsaveFromAddressZero) {
  ImageBuffer buffer{};
  auto with = [&](std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
    buffer[0] = b0;
    buffer[1] = b1;
    buffer[2] = b2;
    return header_ok(buffer, buffer.size());
  };
  EXPECT_TRUE(with(0xFE, 0, 0));
  EXPECT_FALSE(with(0xFD, 0, 0));
  EXPECT_FALSE(with(0xFE, 0x00, 0x80));  // second page of VRAM
  EXPECT_FALSE(with(0xFE, 0x01, 0x00));
  EXPECT_FALSE(with(0, 0, 0));
  // A file of one or two bytes: the zeros behind it are not its header.
  with(0xFE, 0, 0);
  EXPECT_FALSE(header_ok(buffer, 1));
  EXPECT_FALSE(header_ok(buffer, 2));
  EXPECT_TRUE(header_ok(buffer, 3));
}

TEST(ListFiles, KeepsRegularFilesInNameOrder) {
  const auto dir = testing::fresh_dir("list");
  for (const char* name : {"b.SC5", "A.SC5", "c.sc8", ".hidden.SC5", "C.SC5"}) {
    std::ofstream(dir / name) << "x";
  }
  std::filesystem::create_directory(dir / "D.SC5");
  ASSERT_EQ(mkfifo((dir / "F.SC5").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "gone", dir / "L.SC5");
  std::vector<std::string> names;
  EXPECT_EQ(list_files((dir.string() + "/*.SC5"), names), 4);
  EXPECT_EQ(names, (std::vector<std::string>{"A.SC5", "C.SC5", "L.SC5", "b.SC5"}));
  EXPECT_EQ(list_files((dir.string() + "/*.*"), names), 5);
  EXPECT_EQ(list_files((dir.string() + "/D.SC5"), names), 0);  // a directory only
  EXPECT_EQ(list_files((dir.string() + "/*.SC7"), names), -1);
  EXPECT_EQ(list_files((dir.string() + "/missing/*.*"), names), -1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelv::driver

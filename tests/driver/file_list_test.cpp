#include "driver/file_list.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "driver/entry_list.hpp"
#include "format/dump.hpp"
#include "format/names.hpp"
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
      // A backslash and a colon are bytes of a name on this system.
      {"PICS\\", false, "PICS\\", ""},
      {"A:", false, "A:", ""},
      {"A:PIC.SC5", false, "A:PIC.SC5", ""},
      {"pics\\sub/*.SC?", false, "pics\\sub/*.SC?", "pics\\sub/"},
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

TEST(PathArgument, ShiftJisTrailByteOfBackslashIsPartOfTheName) {
  // 0x95 0x5C is one double-byte character (表).
  const PathSearch spec = parse_path_argument(
      "d/\x95\x5C"
      "A.SC5",
      false);
  EXPECT_EQ(spec.dir_prefix, "d/");
}

TEST(Wildcard, MatchesLikeTheDirectorySearch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "PIC.SC5", true},
      {"*.*", "README", true},
      {"*.SC5", "pic.sc5", true},
      {"*.SC5", "PIC.SC7", false},
      {"P?C.SC5", "PIC.SC5", true},
      {"P?C.SC5", "PC.SC5", false},
      {"*.SC?", "A.SCC", true},
      {"*.SC?", "A.SC", false},
      {"PIC.*", "PIC", true},
      {"PIC.*", "PICTURE", false},
      {"PIC.SC5", "pic.SC5", true},
      {"*", "a.b.c", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"", "A", false},
      // A "*" in the name is an ordinary character; the pattern's "*" still matches it.
      {"*A.SC8", "*A.SC8", true},
      {"*A.SC8", "*XA.SC8", true},
      {"*A.SC8", "**A.SC8", true},
      {"B*", "B*.SC8", true},
      {"*", "*", true},
      {"?*", "**", true},
      {"*.SC8", "**.SC8", true},
      {"B*.*", "B*", true},
      {"*A*", "**B", false},
      {"??", "*", false},
      // Nothing else is special: no classes, and a backslash is part of the name.
      {"A[1].SC5", "A[1].SC5", true},
      {"A[12].SC5", "A1.SC5", false},
      {"*.SC5", "A\\B.SC5", true},
      {"A\\B.*", "A\\B", true},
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
      {"", "PIC.SC5", "PIC", "SC5"},
      {"my.pics/", "PIC.SC5", "my.pics/PIC", "SC5"},
      {"../", "A.B.SC7", "../A", "SC7"},
      {"", "NOEXT", "NOEXT", ""},
      {"", "TRAIL.", "TRAIL", ""},
      // Listed from a disk image or archive: the entry's own name counts, not the container's.
      {"dir/", "disk.dsk/SUB/A.B.SC5", "dir/disk.dsk/SUB/A", "SC5"},
      {"", "pics.zip/NOEXT", "pics.zip/NOEXT", ""},
  };
  for (const Case& c : cases) {
    const std::string path = std::string(c.prefix) + c.name;
    const NameParts parts = split_name(path);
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
      {"SC5", ScreenKind::screen5},
      {"GE5", ScreenKind::screen5},
      {"SC7", ScreenKind::screen7},
      {"sr8", ScreenKind::screen8},
      {"SCC", ScreenKind::screen12},
      {"scc", ScreenKind::screen12},
      {"SRS", ScreenKind::screen12},
      {"pis", ScreenKind::screen12},
      {"PIC", ScreenKind::screen12},
      {"TXT", ScreenKind::none},
      {"S5", ScreenKind::none},
      {"", ScreenKind::none},
      {"SC55", ScreenKind::screen5},
      {"SC6", ScreenKind::screen6},
      {"SC2", ScreenKind::screen2},
      {"SC4", ScreenKind::screen2},
      {"SCA", ScreenKind::screen10},
      {"scb", ScreenKind::screen10},
      {"SC9", ScreenKind::none},
      {"SC3", ScreenKind::screen3},
      {"SCD", ScreenKind::none},
      // Names real tools write, by the last two characters: before the third-letter rule.
      {"S12", ScreenKind::screen12},
      {"s10", ScreenKind::screen10},
      {"S11", ScreenKind::screen10},
      {"S70", ScreenKind::screen7},
      {"s51", ScreenKind::screen5},
      {"S81", ScreenKind::screen8},
      {"S1A", ScreenKind::screen10},
      {"S17", ScreenKind::screen7},
      {"SC0", ScreenKind::none},
      {"SC1", ScreenKind::none},
      {"S62", ScreenKind::screen2},
      {"GLS", ScreenKind::screen12},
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
  const FileList five = list_files(dir.string() + "/*.SC5");
  EXPECT_EQ(five.status, ListStatus::files);
  EXPECT_EQ(five.names, (std::vector<std::string>{"A.SC5", "C.SC5", "L.SC5", "b.SC5"}));
  EXPECT_EQ(list_files(dir.string() + "/*.*").names.size(), 5u);
  const FileList directory_only = list_files(dir.string() + "/D.SC5");
  EXPECT_EQ(directory_only.status, ListStatus::no_files);
  EXPECT_TRUE(directory_only.names.empty());
  EXPECT_EQ(list_files(dir.string() + "/*.SC7").status, ListStatus::nothing_found);
  EXPECT_EQ(list_files(dir.string() + "/missing/*.*").status, ListStatus::nothing_found);
  std::filesystem::remove_all(dir);
}

// A name without wildcards, as a shell gives one per file: the exact name when it exists,
// otherwise the names that differ from it in case alone, under the same rules as a search.
TEST(ListFiles, NameWithoutWildcardsUnderTheSameRules) {
  const auto dir = testing::fresh_dir("literal");
  for (const char* name : {"PIC.SC5", "pic.sc5", "Other.sc7", ".hidden.SC5", "*A.SC8"}) {
    std::ofstream(dir / name) << "x";
  }
  std::filesystem::create_directory(dir / "D.SC5");
  ASSERT_EQ(mkfifo((dir / "F.SC5").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "gone", dir / "L.SC5");
  std::filesystem::create_symlink(dir / "PIC.SC5", dir / "TO_PIC.SC5");
  std::filesystem::create_symlink(dir / "D.SC5", dir / "TO_D.SC5");
  struct Case {
    const char* name;
    ListStatus status;
    std::vector<std::string> names;
  };
  constexpr auto files = ListStatus::files, no_files = ListStatus::no_files,
                 nothing = ListStatus::nothing_found;
  const Case cases[] = {
      {"PIC.SC5", files, {"PIC.SC5"}},
      {"pic.sc5", files, {"pic.sc5"}},
      {"Pic.Sc5", files, {"PIC.SC5", "pic.sc5"}},
      {"OTHER.SC7", files, {"Other.sc7"}},
      {"L.SC5", files, {"L.SC5"}},
      {"l.sc5", files, {"L.SC5"}},
      {"TO_PIC.SC5", files, {"TO_PIC.SC5"}},
      {"*a.sc8", files, {"*A.SC8"}},
      {"D.SC5", no_files, {}},
      {"d.sc5", no_files, {}},
      {"F.SC5", no_files, {}},
      {"TO_D.SC5", no_files, {}},
      {".hidden.SC5", no_files, {}},
      {".HIDDEN.sc5", no_files, {}},
      {"NONE.SC5", nothing, {}},
      {".", nothing, {}},
      {"..", nothing, {}},
  };
  files::Listings listings;
  for (const Case& c : cases) {
    const FileList list = list_files(dir.string() + "/" + c.name, listings);
    EXPECT_EQ(list.status, c.status) << c.name;
    EXPECT_EQ(list.names, c.names) << c.name;
  }
  EXPECT_EQ(list_files(dir.string() + "/missing/PIC.SC5", listings).status, nothing);
  EXPECT_EQ(list_files(dir.string() + "/PIC.SC5/PIC.SC5", listings).status, nothing);
  std::filesystem::remove_all(dir);
}

// The names of a directory are read once for the run: the files the run writes there (.rgb
// files, snapshots) do not make it read them again. A new file of the exact name is still found.
TEST(ListFiles, ListingOfADirectoryIsKeptForTheRun) {
  const auto dir = testing::fresh_dir("kept");
  std::ofstream(dir / "a.sc5") << "x";
  files::Listings listings;
  EXPECT_EQ(list_files(dir.string() + "/A.SC5", listings).names.size(), 1u);
  std::ofstream(dir / "b.sc5") << "x";
  EXPECT_EQ(list_files(dir.string() + "/b.sc5", listings).names.size(), 1u);
  EXPECT_EQ(list_files(dir.string() + "/B.SC5", listings).status, ListStatus::nothing_found);
  // A search with wildcards reads the directory as it is now.
  EXPECT_EQ(list_files(dir.string() + "/*.SC5", listings).names.size(), 2u);
  files::Listings next_run;
  EXPECT_EQ(list_files(dir.string() + "/B.SC5", next_run).names, std::vector<std::string>{"b.sc5"});
  std::filesystem::remove_all(dir);
}

// Palette files and page 1 of a pair go with their pictures wherever a listing meets them; a
// file named by itself is still an entry. A page 1 without its page 0 is no companion.
TEST(ListArgument, CompanionsAreNoEntriesUnlessNamedAlone) {
  const auto dir = testing::fresh_dir("companions");
  std::filesystem::create_directory(dir / "SUB");
  for (const char* name : {"A.SC7", "a.s17", "A.PL7", "B.S50", "B.S51", "C.S15", "D.pl5", "E.SC5",
                           "SUB/F.SC8", "SUB/F.PL8", "SUB/G.SCA", "SUB/G.S1A"}) {
    std::ofstream(dir / name) << "x";
  }
  const std::string d = dir.string() + "/";
  struct Case {
    std::string argument;
    bool recursive;
    std::vector<std::string> names;
  } cases[] = {
      {d, false, {"A.SC7", "B.S50", "C.S15", "E.SC5"}},
      {d + "*.*", false, {"A.SC7", "B.S50", "C.S15", "E.SC5"}},
      {d + "*.PL?", false, {}},
      {d + "A.PL7", false, {"A.PL7"}},
      {d + "A.S17", false, {"a.s17"}},
      {d + "B.S51", false, {"B.S51"}},
      {d, true, {"A.SC7", "B.S50", "C.S15", "E.SC5", "F.SC8", "G.SCA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument + (c.recursive ? " recursive" : ""));
    files::Listings listings;
    std::vector<std::string> names;
    for (const Entry& entry : list_argument(c.argument, c.recursive, false, listings).entries) {
      names.push_back(entry.name);
    }
    EXPECT_EQ(names, c.names);
  }
  std::filesystem::remove_all(dir);
}

// A name as typed is the name the system is asked for.
TEST(HostPath, KeepsBackslashesAndColons) {
  for (const char* typed : {"", "PIC.SC5", "pics\\", "a\\b/", "x:", "x:/", "x:a.sc5"}) {
    EXPECT_EQ(host_path(typed), typed);
  }
}

}  // namespace
}  // namespace zelv::driver

#include "files/directory_listing.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace zelv::files {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

Names names_of(std::span<const ListedName> entries) {
  Names out;
  for (const ListedName& entry : entries) out.push_back(entry.name);
  return out;
}

class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(dir_); }
  void touch(const std::string& name, std::string_view bytes = "") {
    testing::write_file(dir_ / name, {bytes.begin(), bytes.end()});
  }
  fs::path dir_;
};

TEST_F(ListingTest, CaseMatchesFoldAsciiLettersOnly) {
  for (const char* name :
       {"pic.pl5", "PIC.PL5", "Pic.PL5", "PIC.PL7", "\xC3\xA9.PL5", "\xC3\x89.PL5"}) {
    touch(name);
  }
  const Listing listing = Listing::of_directory(dir_.string());
  ASSERT_TRUE(listing.readable());
  EXPECT_EQ(names_of(listing.case_matches("pIc.Pl5")), (Names{"PIC.PL5", "Pic.PL5", "pic.pl5"}));
  EXPECT_EQ(names_of(listing.case_matches("PIC.PL8")), Names{});
  // Beyond ASCII nothing folds: an MSX writes no such letters.
  EXPECT_EQ(names_of(listing.case_matches("\xC3\xA9.pl5")), Names{"\xC3\xA9.PL5"});
  EXPECT_FALSE(Listing::of_directory((dir_ / "missing").string()).readable());
}

TEST_F(ListingTest, KindsOfEntries) {
  touch("FILE");
  fs::create_directory(dir_ / "DIR");
  fs::create_symlink("FILE", dir_ / "LINK");
  fs::create_symlink("GONE", dir_ / "DANGLING");
  fs::create_symlink("DIR", dir_ / "DIRLINK");
  ASSERT_EQ(mkfifo((dir_ / "FIFO").c_str(), 0600), 0);
  const Listing listing = Listing::of_directory(dir_.string());
  Names files;
  for (const ListedName& entry : listing.names()) {
    if (listing.is_file(entry)) files.push_back(entry.name);
  }
  EXPECT_EQ(files, (Names{"DANGLING", "FILE", "LINK"}));
}

// The run reads a directory once: a name made later is found by its exact name, not as a case
// variant, until the next run.
TEST_F(ListingTest, OneReadingARunExactNamesAlwaysSeen) {
  touch("a.pl5");
  Listings run;
  EXPECT_EQ(names_of(run.of(dir_.string()).case_matches("A.PL5")), Names{"a.pl5"});
  touch("b.pl5");
  touch("C.PL5");
  EXPECT_EQ(names_of(run.look_up(dir_.string(), "B.PL5")), Names{});
  EXPECT_EQ(names_of(run.look_up(dir_.string(), "C.PL5")), Names{"C.PL5"});
  Listings next_run;
  EXPECT_EQ(names_of(next_run.look_up(dir_.string(), "B.PL5")), Names{"b.pl5"});
}

// A large directory answers its first questions by looking up each spelling of the name: the
// answers must be the listing's, whatever the kinds and however many letters.
TEST_F(ListingTest, ALargeDirectoryAnswersAsItsListing) {
  for (const char* name :
       {"pic.pl5", "PIC.PL5", "Pic.pl5", "P1.SC8", "PICTURE.PL5", "picture.pl5", "\xC3\xA9.PL5"}) {
    touch(name);
  }
  fs::create_directory(dir_ / "p.sc9");
  fs::create_symlink("PIC.PL5", dir_ / "p.SC9");
  fs::create_symlink("gone", dir_ / "Link.pl7");
  // Two spellings of one file are two names, as the listing has them.
  touch("HARD.PL5");
  fs::create_hard_link(dir_ / "HARD.PL5", dir_ / "hard.pl5");
  // Enough names that the directory is one a listing costs more than a few lookups.
  const std::string padding(200, 'x');
  const auto bytes_of_directory = [&] {
    struct stat info {};
    return ::stat(dir_.c_str(), &info) == 0 ? info.st_size : 0;
  };
  for (int i = 0; bytes_of_directory() < 64 * 1024 && i < 20000; ++i) {
    touch(padding + std::to_string(i));
  }
  const Listing listing = Listing::of_directory(dir_.string());
  Listings run;
  for (const char* name :
       {"", "p.sc9/x", "Pic.PL5", "pic.pl5", "p1.sc8", "P.SC9", "LINK.PL7", "Hard.pl5",
        "PICTURE.PL5", "\xC3\xA9.pl5", "\xC3\xA9.PL5", "NONE.PL5", "P.SC9", "A.B", "."}) {
    const auto expected = listing.case_matches(name);
    const auto got = run.case_matches(dir_.string(), name);
    EXPECT_EQ(names_of(got), names_of(expected)) << name;
    for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
      EXPECT_EQ(is_file(dir_.string(), got[i]), listing.is_file(expected[i])) << got[i].name;
    }
  }
}

TEST_F(ListingTest, ReadEntryReadsFilesAndNeverBlocksOnAFifo) {
  touch("P.SC5", "picture");
  ASSERT_EQ(mkfifo((dir_ / "FIFO").c_str(), 0600), 0);
  const Listing listing = Listing::of_directory(dir_.string());
  std::uint8_t buffer[4];
  const ReadCount read = listing.read_entry("P.SC5", buffer);
  EXPECT_FALSE(read.error);
  EXPECT_EQ(std::string(buffer, buffer + read.count), "pict");
  EXPECT_EQ(listing.read_entry("FIFO", buffer).error.status, IoStatus::not_regular);
  EXPECT_EQ(listing.read_entry("NONE", buffer).error.status, IoStatus::open_failed);
}

// Stands for the driver's disk images and archives: every question is counted.
class CountingTrees final : public InnerTrees {
 public:
  bool holds_directory(const std::string&) override { return true; }
  std::optional<std::vector<ListedName>> names_in(const std::string& directory) override {
    asked.push_back(directory);
    return std::vector<ListedName>{{"", "b.sc5", EntryKind::regular},
                                   {"", "A.SC5", EntryKind::regular}};
  }
  std::optional<ReadCount> read(const std::string& path, std::span<std::uint8_t> into) override {
    asked.push_back(path);
    into[0] = 'x';
    return ReadCount{1, {}};
  }
  std::vector<std::string> asked;
};

TEST_F(ListingTest, PathsThroughAFileGoToTheInnerTreesAndNoOthers) {
  touch("disk.dsk", "image");
  touch("PIC.SC5", "pic");
  CountingTrees trees;
  Listings listings;
  listings.set_inner_trees(&trees);
  const std::string dir = dir_.string();
  std::uint8_t byte = 0;

  EXPECT_FALSE(listings.read_file(dir + "/PIC.SC5", std::span(&byte, 1)).error);
  EXPECT_EQ(byte, 'p');
  EXPECT_EQ(listings.read_file(dir + "/NONE.SC5", std::span(&byte, 1)).error.status,
            IoStatus::open_failed);
  EXPECT_TRUE(listings.of(dir).readable());
  EXPECT_TRUE(trees.asked.empty());

  const Listing& inside = listings.of(dir + "/disk.dsk/");
  EXPECT_TRUE(inside.readable());
  EXPECT_EQ(names_of(inside.case_matches("b.SC5")), Names{"b.sc5"});
  EXPECT_EQ(names_of(inside.names()), (Names{"A.SC5", "b.sc5"}));
  EXPECT_FALSE(listings.read_file(dir + "/disk.dsk/A.SC5", std::span(&byte, 1)).error);
  EXPECT_EQ(byte, 'x');
  Names walked;
  listings.walk(dir + "/disk.dsk/SUB",
                [&](std::string_view name, EntryKind) { walked.emplace_back(name); });
  EXPECT_EQ(walked.size(), 2u);
  EXPECT_EQ(trees.asked,
            (Names{dir + "/disk.dsk/", dir + "/disk.dsk/A.SC5", dir + "/disk.dsk/SUB"}));
}

}  // namespace
}  // namespace zelv::files

#include "palette/palette_lookup.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zelv::palette {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class CaseVariants : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelv_lookup_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write(const std::string& name) const { std::ofstream(path(name)) << "palette"; }
  fs::path dir_;
};

TEST_F(CaseVariants, OtherNamesOfTheSameLettersInByteOrder) {
  for (const char* name : {"pic.pl5", "Pic.PL5", "PIC.PL5", "PIC.PL7", "PICS.PL5"}) write(name);
  fs::create_directory(path("sub"));
  files::Listings run;
  EXPECT_EQ(case_variants(path("PIC.PL5"), run), (Names{path("Pic.PL5"), path("pic.pl5")}));
  EXPECT_EQ(case_variants(path("pIC.pl7"), run), Names{path("PIC.PL7")});
  EXPECT_EQ(case_variants(path("PIC.PL8"), run), Names{});
  EXPECT_EQ(case_variants(path("sub/PIC.PL5"), run), Names{});
  EXPECT_EQ(case_variants(path("nowhere/PIC.PL5"), run), Names{});
}

// Every .rgb file and snapshot the run writes changes the directory; the names it read first
// stay, so that a run over a collection reads each directory once.
TEST_F(CaseVariants, ListingIsKeptForTheRunAndEachDirectoryHasItsOwn) {
  fs::create_directory(path("one"));
  fs::create_directory(path("two"));
  write("one/a.pl5");
  write("two/b.pl5");
  {
    files::Listings run;
    EXPECT_EQ(case_variants(path("one/A.PL5"), run), Names{path("one/a.pl5")});
    EXPECT_EQ(case_variants(path("two/B.PL5"), run), Names{path("two/b.pl5")});
    write("one/c.pl5");
    write("one/A.rgb");
    EXPECT_EQ(case_variants(path("one/C.PL5"), run), Names{});
    EXPECT_EQ(case_variants(path("one/A.PL5"), run), Names{path("one/a.pl5")});
    EXPECT_EQ(case_variants(path("two/B.PL5"), run), Names{path("two/b.pl5")});
  }
  // The next run sees the directory as it is then.
  files::Listings next_run;
  EXPECT_EQ(case_variants(path("one/C.PL5"), next_run), Names{path("one/c.pl5")});
}

}  // namespace
}  // namespace zelv::palette

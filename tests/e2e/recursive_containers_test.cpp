// --recursive through the folders of disk images and archives, as through the host's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "sample_dumps.hpp"
#include "support/e2e_fixture.hpp"
#include "support/run_binary.hpp"

namespace zelv {
namespace {

namespace fs = std::filesystem;

class RecursiveContainers : public testing::InDirectory {
 protected:
  void sh(const std::string& command) const {
    const std::string line = "cd '" + dir_.string() + "' && export MTOOLS_SKIP_CHECK=1 && (" +
                             command + ") >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  }
  void SetUp() override {
    InDirectory::SetUp();
    for (const char* sub : {"pics/MM", "pics/top", "pics/deep", "d/sub"})
      fs::create_directories(dir_ / sub);
    testing::write_file(dir_ / "pics/MM/A.SC5", samples::screen5_colour_bars());
    testing::write_file(dir_ / "pics/MM/B.SC8", samples::screen8_gradient());
    testing::write_file(dir_ / "pics/top/C.SC2", samples::screen2_tiles());
    testing::write_file(dir_ / "d/sub/D.SC5", samples::screen5_colour_bars());
    // A disk whose pictures are all in a folder, a zip whose files sit in one folder, a tar of
    // two folders, and a zip of a folder holding a tar of a folder.
    sh("mformat -C -f 1440 -i d/disk.dsk :: && mmd -i d/disk.dsk ::MM && "
       "mcopy -i d/disk.dsk pics/MM/A.SC5 pics/MM/B.SC8 ::MM");
    sh("cd pics && zip -qr ../d/folder.zip MM && tar cf ../d/two.tar top MM");
    sh("mkdir -p pics/deep/IN && cd pics && tar cf deep/IN/inner.tar top && cd deep && "
       "zip -qr ../../d/nest.zip IN");
  }
};

TEST_F(RecursiveContainers, EveryFolderInsideIsEnteredInTheHostsOrder) {
  const auto r = headless({"--recursive", "d/"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "d/disk.dsk/MM/A.SC5\nd/disk.dsk/MM/B.SC8\n"
            "d/folder.zip/MM/A.SC5\nd/folder.zip/MM/B.SC8\n"
            "d/nest.zip/IN/inner.tar/top/C.SC2\n"
            "d/sub/D.SC5\n"
            "d/two.tar/MM/A.SC5\nd/two.tar/MM/B.SC8\nd/two.tar/top/C.SC2\n");
  // A container named as the argument is walked as the directory it stands for; without
  // --recursive only its top is listed, as a host directory's would be.
  const auto zip = headless({"--recursive", "d/folder.zip", "d/nest.zip/IN/"});
  EXPECT_EQ(zip.exit_code, 0) << zip.err;
  EXPECT_EQ(zip.out,
            "d/folder.zip/MM/A.SC5\nd/folder.zip/MM/B.SC8\nd/nest.zip/IN/inner.tar/top/C.SC2\n");
  EXPECT_EQ(headless({"d/folder.zip"}).exit_code, 2);
}

// The host's depth bound holds inside containers: a folder deeper than it is named, not entered.
TEST_F(RecursiveContainers, FoldersInsideHaveTheHostsDepthBound) {
  std::string deep = "pics/x";
  for (int i = 1; i < 66; ++i) deep += "/x";
  fs::create_directories(dir_ / deep);
  testing::write_file(dir_ / deep / "E.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "pics/x/F.SC5", samples::screen5_colour_bars());
  sh("cd pics && tar cf ../deep.tar x");
  const auto r = headless({"--recursive", "deep.tar"});
  EXPECT_EQ(r.out, "deep.tar/x/F.SC5\n");
  std::string too_deep = "deep.tar/x";
  for (int i = 1; i < 65; ++i) too_deep += "/x";
  EXPECT_NE(r.err.find("zelv: " + too_deep + "/: not entered: more than 64 directories deep\n"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace zelv

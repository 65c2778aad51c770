// Names inside containers as the formats mean them, through the real binary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "sample_dumps.hpp"
#include "support/e2e_fixture.hpp"
#include "support/run_binary.hpp"

namespace zelv {
namespace {

class ContainerNames : public testing::InDirectory {
 protected:
  void sh(const std::string& command) const {
    const std::string line = "cd '" + dir_.string() + "' && export MTOOLS_SKIP_CHECK=1 && (" +
                             command + ") >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  }
};

// The later of two entries of one name is shown, the earlier passed over with a line; a packed
// disk image is a disk.
TEST_F(ContainerNames, ARepeatedNameShowsTheLaterAndAPackedDiskIsADisk) {
  for (const char* sub : {"old", "new", "ref"}) std::filesystem::create_directory(dir_ / sub);
  testing::write_file(dir_ / "old/PIC.SC5", samples::bad_header());
  testing::write_file(dir_ / "new/PIC.SC5", samples::screen5_colour_bars());
  testing::write_file(dir_ / "ref/PIC.SC5", samples::screen5_colour_bars());
  sh("tar -C old -cf p.tar PIC.SC5 && tar -C new -rf p.tar PIC.SC5");
  sh("mformat -C -f 720 -i disk.dsk :: && mcopy -i disk.dsk new/PIC.SC5 :: && gzip disk.dsk");
  const auto reference = headless({"--export=ref-out", "ref/PIC.SC5"});
  ASSERT_EQ(reference.exit_code, 0) << reference.err;
  const auto r = headless({"--export=out", "p.tar", "disk.dsk.gz"});
  EXPECT_EQ(r.out, "p.tar/PIC.SC5\ndisk.dsk.gz/PIC.SC5\n");
  EXPECT_NE(r.err.find("zelv: p.tar: a name is held twice: the earlier entry is passed over\n"),
            std::string::npos)
      << r.err;
  const auto expected = testing::read_file(dir_ / "ref-out/PIC.SC5.png");
  EXPECT_EQ(testing::read_file(dir_ / "out/PIC.SC5.png"), expected);
  EXPECT_EQ(testing::read_file(dir_ / "out/PIC.SC5~2.png"), expected);
}

}  // namespace
}  // namespace zelv

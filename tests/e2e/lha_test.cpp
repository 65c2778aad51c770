// LZH and PMarc archives through the real binary: every picture shown, a method no library
// decodes named as such.
#include <gtest/gtest.h>

#include "containers/lha_fixtures.hpp"
#include "sample_dumps.hpp"
#include "support/e2e_fixture.hpp"
#include "support/expected_output.hpp"
#include "support/run_binary.hpp"

namespace zelv {
namespace {

using namespace containers::testing::lha;

class LhaArchives : public testing::InDirectory {};

TEST_F(LhaArchives, PmarcPicturesAreShownAndAnUnknownMethodIsNamed) {
  const Bytes bars = samples::screen5_colour_bars();
  testing::write_file(dir_ / "BARS.SC5", bars);
  testing::write_file(dir_ / "PICS.PMA", archive_of({{"-pm0-", 2, "", "BARS.SC5", bars},
                                                     {"-pm9-", 2, "", "NEW.SC5", bars},
                                                     {"-pm0-", 1, "SUB", "BARS.SC5", bars}}));
  const auto reference = headless({"--export=ref", "BARS.SC5"});
  const auto r = headless({"--export=out", "PICS.PMA", "PICS.PMA/SUB/"});
  EXPECT_EQ(r.out, "PICS.PMA/BARS.SC5\nPICS.PMA/NEW.SC5\n" + testing::kUnsupported +
                       "PICS.PMA/SUB/BARS.SC5\n");
  EXPECT_NE(r.err.find("zelv: PICS.PMA/NEW.SC5: packed by a method not supported\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
  EXPECT_EQ(testing::read_file(dir_ / "out/BARS.SC5.png"),
            testing::read_file(dir_ / "ref/BARS.SC5.png"));
  EXPECT_EQ(testing::read_file(dir_ / "out/BARS.SC5~2.png"),
            testing::read_file(dir_ / "ref/BARS.SC5.png"));
}

}  // namespace
}  // namespace zelv

#include "output/snapshot.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/png_read.hpp"
#include "support/run_binary.hpp"

namespace zelv::output {
namespace {

using namespace zelv::screen;

ScreenModel numbered_screen(int n) {
  ScreenModel screen;
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
    screen.pixels[i] = static_cast<std::uint8_t>((i / 640 + n) % 16);
  }
  screen.palette[1] = {static_cast<std::uint8_t>(n % 16), 2, 3};
  return screen;
}

// The screen is captured when submitted: drawing on after that changes no snapshot.
TEST(SnapshotWriterTest, WorkersWriteWhatWasSubmittedAndNothingLater) {
  for (unsigned workers : {0u, 3u}) {
    const auto dir = testing::fresh_dir("snapshots" + std::to_string(workers));
    {
      SnapshotWriter writer(dir.string(), workers);
      ScreenModel screen;
      for (int n = 1; n <= 12; ++n) {
        screen = numbered_screen(n);
        writer.submit(n, "P.SC8", screen);
        screen.pixels.fill(15);
      }
      writer.finish();
      EXPECT_TRUE(writer.take_failures().empty());
    }
    for (int n = 1; n <= 12; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "%04d-P.SC8.png", n);
      const auto png = testing::read_png(dir / name);
      ASSERT_TRUE(png.ok) << n;
      EXPECT_EQ(png.indices[0], n % 16) << workers;
      EXPECT_EQ(png.indices[399 * 640], (399 + n) % 16);
      EXPECT_EQ(png.palette[1][0], (n % 16) * 17);
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(SnapshotWriterTest, NamesCountFromOneWithFourDigits) {
  SnapshotWriter writer("out", 0);
  EXPECT_EQ(writer.path_for(1, "A.SC5"), "out/0001-A.SC5.png");
  EXPECT_EQ(writer.path_for(12345, "B"), "out/12345-B.png");
  // A name as long as a name can be is cut so that the file's name still fits, not mid-character.
  const std::string longest = std::string(244, 'A') + "\xE3\x82\xA2" + std::string(8, 'B');
  const std::string path = writer.path_for(7, longest);
  EXPECT_EQ(path, "out/0007-" + std::string(244, 'A') + ".png");
  EXPECT_EQ(path.size() - 4, 253u);
  EXPECT_EQ(writer.path_for(7, std::string(246, 'C')),
            "out/0007-" + std::string(246, 'C') + ".png");
}

}  // namespace
}  // namespace zelv::output

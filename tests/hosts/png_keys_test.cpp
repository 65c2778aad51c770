#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "hosts/png.hpp"
#include "hosts/stdin_keys.hpp"
#include "screen/break_request.hpp"
#include "screen/screen_model.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"

namespace zelv::hosts {
namespace {

using namespace zelv::screen;

TEST(PngTest, LibpngReadsBackWhatWasWritten) {
  std::vector<std::uint8_t> indices(kPixelCount);
  for (std::size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 17);
  std::vector<Rgb8> palette(17);
  for (int i = 0; i < 17; ++i) palette[i] = {static_cast<std::uint8_t>(i * 15), 1, 2};
  const auto bytes = encode_indexed_png(indices, kScreenWidth, kScreenHeight, palette);
  const auto path = testing::fresh_dir("png") / "x.png";
  testing::write_file(path, bytes);
  const auto png = testing::read_png(path);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.colour_type, 3);
  EXPECT_EQ(png.palette.size(), 17u);
  EXPECT_EQ(png.palette[16][0], 240);
  EXPECT_EQ(png.indices, indices);
  std::filesystem::remove_all(path.parent_path());
}

// Packed rows of any width: 4-bit indices (an odd width leaves half a byte over) and RGB, with a
// repeated row among them, as libpng reads them back.
TEST(PngTest, FourBitIndicesAndRgbOfAnyWidth) {
  PngImage four;
  four.width = 3;
  four.height = 3;
  four.bit_depth = 4;
  four.rows = {0x12, 0x30, 0x12, 0x30, 0xF0, 0x10};
  four.palette.resize(16);
  for (int i = 0; i < 16; ++i) four.palette[i] = {static_cast<std::uint8_t>(i), 0, 0};
  PngImage rgb;
  rgb.width = 2;
  rgb.height = 2;
  rgb.type = PngColourType::rgb;
  rgb.rows = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6};
  PngEncoder encoder;
  const auto dir = testing::fresh_dir("png-packed");
  for (const PngImage* image : {&four, &rgb}) {
    const auto bytes = encoder.encode(*image);
    testing::write_file(dir / "x.png", {bytes.begin(), bytes.end()});
    const testing::DecodedPng read = testing::read_png(dir / "x.png");
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.width, static_cast<std::uint32_t>(image->width));
    EXPECT_EQ(read.height, static_cast<std::uint32_t>(image->height));
    const std::vector<std::uint8_t>& pixels = read.rgb;
    const std::vector<std::uint8_t> expected =
        image == &four ? std::vector<std::uint8_t>{1, 0, 0, 2, 0,  0, 3, 0, 0, 1, 0, 0, 2, 0,
                                                   0, 3, 0, 0, 15, 0, 0, 0, 0, 0, 1, 0, 0}
                       : rgb.rows;
    EXPECT_EQ(pixels, expected);
  }
  std::filesystem::remove_all(dir);
}

TEST(StdinKeysTest, OneByteAtATimeThenNothingAfterTheEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "ab", 2), 2);
  close(fds[1]);
  StdinKeys keys(fds[0]);
  EXPECT_TRUE(keys.key_waiting());
  EXPECT_EQ(keys.read_key(), 'a');
  EXPECT_EQ(keys.read_key(), 'b');
  EXPECT_FALSE(keys.key_waiting());
  EXPECT_TRUE(keys.ended());
  EXPECT_EQ(keys.read_key(), std::nullopt);
  close(fds[0]);
}

// What the break handlers do: ask for the break, and so cut a blocked read short.
extern "C" void ask_for_break(int) { request_break(130); }

TEST(StdinKeysTest, ABreakEndsTheWaitWithNoKeyAndTheInputStillOpen) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  struct sigaction action {
  }, saved{};
  action.sa_handler = ask_for_break;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
  StdinKeys keys(fds[0]);
  // Signalled until the read is left: one that comes before it blocks would be missed.
  std::atomic<bool> left{false};
  const pthread_t reader = pthread_self();
  std::thread breaker([&] {
    while (!left) {
      pthread_kill(reader, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::optional<std::uint8_t> key = 'x';
  EXPECT_NO_THROW(key = keys.read_key());
  left = true;
  breaker.join();
  EXPECT_EQ(key, std::nullopt);
  EXPECT_FALSE(keys.ended());
  // The break is over for the tests that follow; a key typed now is still read.
  request_break(0);
  ASSERT_EQ(write(fds[1], "a", 1), 1);
  EXPECT_EQ(keys.read_key(), 'a');
  sigaction(SIGUSR1, &saved, nullptr);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace zelv::hosts

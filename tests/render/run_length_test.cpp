#include "format/run_length.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "sample_dumps.hpp"

namespace zelv {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Unpacked {
  std::size_t written;
  std::unique_ptr<std::array<std::uint8_t, kPackedPictureBytes>> out;
};

// Into a picture filled with 0xEE, so that bytes left alone show.
Unpacked unpack(const Bytes& data) {
  Unpacked u{0, std::make_unique<std::array<std::uint8_t, kPackedPictureBytes>>()};
  u.out->fill(0xEE);
  u.written = unpack_runs(data, *u.out);
  return u;
}

TEST(RunLength, EachRuleAndStreamsThatEndEarly) {
  struct Case {
    const char* name;
    Bytes data;
    Bytes expected;  // the bytes written, in order
  };
  const Case cases[] = {
      {"literals from 16 up", {0x10, 0xFF, 0xFD}, {0x10, 0xFF, 0xFD}},
      {"count 1 to 15, then the value", {3, 0x07, 1, 0x40, 2, 0x00}, {7, 7, 7, 0x40, 0, 0}},
      {"0, a count, the value", {0, 5, 0xAA}, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
      {"a value below 16 only by a run", {1, 0x02, 0x20}, {0x02, 0x20}},
      {"ends after a count", {0x20, 5}, {0x20}},
      {"ends after 0 and a count", {0x20, 0, 7}, {0x20}},
      {"a count of 0 as the last byte", {0x21, 0}, {0x21}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Unpacked u = unpack(c.data);
    const Bytes& expected = c.expected;
    ASSERT_EQ(u.written, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), u.out->begin()));
    EXPECT_EQ((*u.out)[expected.size()], 0xEE);
  }
}

// 0, 0 is a run of 256; runs past the picture's end are cut there and the rest is not read.
TEST(RunLength, FullPictureStopsTheStream) {
  Bytes data;
  for (int i = 0; i < 212; ++i) data.insert(data.end(), {0, 0, static_cast<std::uint8_t>(i)});
  data.insert(data.end(), {9, 0x55, 0x66});  // 9 more than fit
  const Unpacked u = unpack(data);
  EXPECT_EQ(u.written, kPackedPictureBytes);
  EXPECT_EQ((*u.out)[255], 0);
  EXPECT_EQ((*u.out)[256], 1);
  EXPECT_EQ((*u.out)[kPackedPictureBytes - 1], 211);

  Bytes crossing(kPackedPictureBytes + 1, 0x30);
  crossing[kPackedPictureBytes - 2] = 5;
  crossing[kPackedPictureBytes - 1] = 0x04;
  crossing[kPackedPictureBytes] = 0x77;
  const Unpacked v = unpack(crossing);
  EXPECT_EQ(v.written, kPackedPictureBytes);
  EXPECT_EQ((*v.out)[kPackedPictureBytes - 3], 0x30);
  EXPECT_EQ((*v.out)[kPackedPictureBytes - 2], 0x04);
  EXPECT_EQ((*v.out)[kPackedPictureBytes - 1], 0x04);
}

// The mark, the zero bytes and an end address of the file's length less the header, or one less
// than that (an end address that counts itself).
TEST(RunLength, OnlyAFileThatSaysItsOwnLengthIsPacked) {
  const Bytes good = {0xFD, 0, 0, 2, 0, 0, 0, 0x20, 0x30};
  EXPECT_TRUE(run_length_file(good));
  for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u}) {
    Bytes bad = good;
    bad[i] ^= 1;
    EXPECT_FALSE(run_length_file(bad)) << "byte " << i;
  }
  Bytes inclusive = good;
  inclusive.push_back(0x40);
  EXPECT_TRUE(run_length_file(inclusive));
  inclusive.push_back(0x50);
  EXPECT_FALSE(run_length_file(inclusive));
  EXPECT_FALSE(run_length_file(Bytes{0xFD, 0, 0, 2, 0, 0, 0, 0x20}));
  EXPECT_FALSE(run_length_file(Bytes{0xFD, 0, 0, 0, 0, 0}));

  ImageBuffer buffer;
  buffer.fill(0x99);
  EXPECT_EQ(unpack_run_length_file(good, buffer), 9u);
  EXPECT_EQ(buffer[0], 0xFE);
  EXPECT_EQ(buffer[3] | buffer[4] << 8, 0xD3FF);
  EXPECT_EQ(buffer[7], 0x20);
  EXPECT_EQ(buffer[8], 0x30);
  EXPECT_TRUE(std::all_of(buffer.begin() + 9, buffer.end(), [](std::uint8_t b) { return b == 0; }));
}

// A stream longer than the picture goes on into the palette table behind it, up to the buffer's
// end; the rest of the stream is not read.
TEST(RunLength, StreamsRunUpToTheEndOfTheBuffer) {
  Bytes stream;
  for (int i = 0; i < 251; ++i) stream.insert(stream.end(), {0, 0, static_cast<std::uint8_t>(i)});
  const Bytes file = samples::packed_stream(stream);
  auto buffer = std::make_unique<ImageBuffer>();
  EXPECT_EQ(place_dump(file, ScreenKind::screen7, *buffer), kImageBufferSize);
  EXPECT_EQ((*buffer)[3] | (*buffer)[4] << 8, kUnpackedLimit - 1);
  EXPECT_EQ((*buffer)[0xFA87], 0xFA80 / 256);
  EXPECT_EQ(buffer->back(), 250);
}

// Every bitmap kind unpacks, a pattern kind does not; the dump is as long as what was unpacked.
TEST(RunLength, PlaceDumpUnpacksTheBitmapKinds) {
  const Bytes packed = {0xFD, 0, 0, 2, 0, 0, 0, 3, 0x41};
  auto buffer = std::make_unique<ImageBuffer>();
  for (ScreenKind kind : {ScreenKind::screen5, ScreenKind::screen6, ScreenKind::screen7,
                          ScreenKind::screen8, ScreenKind::screen10, ScreenKind::screen12}) {
    buffer->fill(0x99);
    EXPECT_EQ(place_dump(packed, kind, *buffer), kBsaveHeaderSize + 3);
    EXPECT_EQ((*buffer)[0], 0xFE);
    EXPECT_EQ((*buffer)[9], 0x41);
    EXPECT_EQ((*buffer)[10], 0);
  }
  buffer->fill(0x99);
  EXPECT_EQ(place_dump(packed, ScreenKind::screen2, *buffer), packed.size());
  EXPECT_TRUE(std::equal(packed.begin(), packed.end(), buffer->begin()));
  EXPECT_TRUE(
      std::all_of(buffer->begin() + 9, buffer->end(), [](std::uint8_t b) { return b == 0; }));

  const Bytes longer(kImageBufferSize + 10, 0x12);
  EXPECT_EQ(place_dump(longer, ScreenKind::screen12, *buffer), kImageBufferSize);
  EXPECT_EQ(buffer->back(), 0x12);
}

// Each kind's picture packed by our own packer, in both end-address forms, unpacks to the dump.
TEST(RunLength, OurPackerRoundTripsEveryBitmapSample) {
  auto buffer = std::make_unique<ImageBuffer>();
  for (const auto& [name, dump] :
       std::vector<std::pair<const char*, Bytes>>{{"SC5", samples::screen5_colour_bars()},
                                                  {"SC7", samples::screen7_test_card()},
                                                  {"SC6", samples::screen6_bands()},
                                                  {"SCA", samples::screen10_framed_wheel()},
                                                  {"SC8", samples::screen8_photo(3)}}) {
    for (const bool inclusive : {false, true}) {
      SCOPED_TRACE(std::string(name) + (inclusive ? " inclusive" : ""));
      const Bytes file = samples::run_length_packed(dump, inclusive);
      ASSERT_TRUE(run_length_file(file));
      const std::size_t bytes = place_dump(file, kind_from_extension(name), *buffer);
      ASSERT_EQ(bytes, std::min(dump.size(), kImageBufferSize));
      EXPECT_TRUE(std::equal(dump.begin() + 7, dump.begin() + static_cast<std::ptrdiff_t>(bytes),
                             buffer->begin() + 7));
    }
  }
}

}  // namespace
}  // namespace zelv

// libFuzzer target: the run-length unpacker against a plain reading of the same rule, up to the
// end of the image buffer, and the packed-file test (both end-address forms) on the same bytes.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "format/run_length.hpp"

namespace {

// Byte 0: a count (0 for 256) and a value; 1 to 15: that count, then a value; any other byte
// itself; a run cut off by the data's end is dropped, one cut off by the picture is shortened.
std::size_t plain_unpack(std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
  std::size_t i = 0, o = 0;
  while (i < data.size() && o < out.size()) {
    const std::uint8_t b = data[i];
    if (b >= 16) {
      out[o++] = b;
      i += 1;
      continue;
    }
    const std::size_t head = b == 0 ? 2 : 1;  // bytes before the value
    if (i + head >= data.size()) break;
    const std::size_t count = b == 0 ? (data[i + 1] == 0 ? 256 : data[i + 1]) : b;
    const std::size_t run = std::min(count, out.size() - o);
    std::memset(out.data() + o, data[i + head], run);  // checked once, not byte by byte
    o += run;
    i += head + 1;
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> in(data, size);
  using Picture = std::array<std::uint8_t, zelv::kUnpackedLimit>;
  static const auto out = std::make_unique<Picture>();
  static const auto untouched = [] {
    auto p = std::make_unique<Picture>();
    p->fill(0xA5);
    return p;
  }();
  std::memcpy(out->data(), untouched->data(), out->size());
  const std::size_t written = zelv::unpack_runs(in, *out);
  static const auto expected = std::make_unique<Picture>();
  const std::size_t expected_size = plain_unpack(in, *expected);
  // memcmp: the sanitizers check it once, not byte by byte.
  if (written != expected_size || std::memcmp(expected->data(), out->data(), written) != 0 ||
      std::memcmp(out->data() + written, untouched->data() + written, out->size() - written) != 0) {
    std::abort();
  }
  if (zelv::run_length_file(in)) {
    // Either end-address form, every bitmap kind: the dump as long as the stream reached.
    static const auto buffer = std::make_unique<zelv::ImageBuffer>();
    const std::size_t bytes = zelv::unpack_run_length_file(in, *buffer, zelv::ScreenKind::screen7);
    const std::size_t unpacked =
        plain_unpack(in.subspan(zelv::kBsaveHeaderSize), {expected->data(), expected->size()});
    if (bytes != zelv::kBsaveHeaderSize + unpacked || !zelv::header_ok(*buffer, bytes)) {
      std::abort();
    }
  }
  return 0;
}

// libFuzzer target: a dump in memory through the header test, the packed-file test and the
// export picture's shape and rows, which read the header's end address.
#include <cstdlib>
#include <memory>

#include "format/dump.hpp"
#include "format/run_length.hpp"
#include "memory_input.hpp"
#include "render/picture.hpp"

namespace {

using zelv::ImageBuffer;
using zelv::ScreenKind;

// Every use of the render room: the shape must fit what the rows are given.
void export_picture(ScreenKind kind, const ImageBuffer& buffer) {
  const auto shape = zelv::render::picture_shape(kind, buffer);
  if (shape.width == 0) return;
  if (shape.height < 1 || shape.height > 2 * zelv::render::kPictureMaxLines) std::abort();
  // Exactly as long as the shape says, so that the sanitizer sees a row written past its end;
  // not cleared, which would take most of the time.
  const auto rows = std::make_unique_for_overwrite<std::uint8_t[]>(shape.bytes());
  zelv::render::picture_rows(kind, buffer, {rows.get(), shape.bytes()});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = zelv::fuzz::decode_memory({data, size});
  const ScreenKind kind = input.kind;
  const auto file = input.file;
  static const auto buffer = std::make_unique<ImageBuffer>();
  const std::size_t filled = zelv::place_dump(file, kind, *buffer);
  if (!zelv::header_ok(*buffer, filled)) return 0;
  export_picture(kind, *buffer);
  return 0;
}

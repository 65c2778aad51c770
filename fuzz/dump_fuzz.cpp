// libFuzzer target: a dump in memory down the entry's road (the header test, the packed-file test,
// the COPY picture test, its colours) and the export picture's shape and rows (of one page, of a
// pair, of a COPY picture's part), which read the header's end address; with the settings' bits 6
// and 7, the sprites of its tables, and bit 5 the MSX1's colours.
#include <cstdlib>
#include <memory>
#include <vector>

#include "entry/entry_picture.hpp"
#include "format/dump.hpp"
#include "format/run_length.hpp"
#include "memory_input.hpp"
#include "render/picture.hpp"

namespace {

using zelv::ImageBuffer;
using zelv::ScreenKind;

// Every use of the render room: the shape must fit what the rows are given.
void export_picture(ScreenKind kind, const ImageBuffer& buffer,
                    zelv::render::PictureExtent extent = {}) {
  const auto shape = zelv::render::picture_shape(kind, buffer, extent);
  if (shape.width == 0) return;
  if (shape.height < 1 || shape.height > 2 * zelv::render::kPictureMaxLines) std::abort();
  // Exactly as long as the shape says, so that the sanitizer sees a row written past its end;
  // not cleared, which would take most of the time.
  const auto rows = std::make_unique_for_overwrite<std::uint8_t[]>(shape.bytes());
  zelv::render::picture_rows(kind, buffer, {rows.get(), shape.bytes()}, {}, extent);
}

// The pair's rows go into a vector sized by its shape; they must be 424 of the kind's width.
void export_pair(ScreenKind kind, const ImageBuffer& page0, const ImageBuffer& page1) {
  static std::vector<zelv::Rgb8> palette;
  static std::vector<std::uint8_t> rows;
  const auto shape = zelv::render::interlaced_picture(kind, page0, page1, {}, palette, rows);
  if (shape.width == 0) return;
  if (shape.height != 424 || rows.size() != shape.bytes()) std::abort();
}

// The settings byte's sprite size and palette.
zelv::ViewSettings settings_of(std::uint8_t bits) {
  constexpr zelv::SpriteSize kSizes[] = {zelv::SpriteSize::none, zelv::SpriteSize::size8,
                                         zelv::SpriteSize::size16,
                                         zelv::SpriteSize::size16_magnified};
  zelv::ViewSettings s;
  s.sprites = kSizes[bits >> 6 & 3];
  s.msx1_palette = (bits & 32) != 0 ? zelv::Msx1Palette::msx1 : zelv::Msx1Palette::msx2;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = zelv::fuzz::decode_memory({data, size});
  const ScreenKind kind = input.kind;
  const auto file = input.file;
  static const auto buffer = std::make_unique<ImageBuffer>();
  static std::unique_ptr<ImageBuffer> unused_page1;
  static zelv::files::Listings no_listings;
  // A file without a name: nothing beside it is looked for.
  const auto entry = zelv::entry::load_entry({{}, file, kind}, {*buffer, unused_page1}, no_listings,
                                             settings_of(input.settings));
  if (!entry.picture) return 0;
  export_picture(entry.kind, *buffer, entry.extent);
  if (entry.sprites.mode != zelv::SpriteMode::none) {
    static std::vector<zelv::Rgb8> palette;
    static std::vector<std::uint8_t> rows;
    const auto shape = zelv::entry::entry_rows(entry, {*buffer, unused_page1}, palette, rows);
    if (rows.size() != shape.bytes()) std::abort();
  }
  if (entry.extent.width != 0) return 0;
  // Page 1: the second half of the input, as a file of its own.
  static const auto page1 = std::make_unique<ImageBuffer>();
  zelv::place_dump(file.subspan(file.size() / 2), kind, *page1);
  export_pair(kind, *buffer, *page1);
  return 0;
}

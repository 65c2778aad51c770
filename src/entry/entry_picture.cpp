#include "entry/entry_picture.hpp"

#include <algorithm>

#include "entry/companion.hpp"
#include "format/copy_picture.hpp"
#include "format/names.hpp"
#include "format/run_length.hpp"
#include "render/render.hpp"
#include "render/sprites.hpp"

namespace zelv::entry {
namespace {

// The dump read or placed as the file it is; the palette file, read first, lay where it goes.
LoadResult place_file(const EntryRequest& entry, ScreenKind kind, ImageBuffer& buffer,
                      files::Listings& listings) {
  if (!entry.file) return load_dump(std::string(entry.path), buffer, kind, listings.inner_trees());
  const Bytes file = entry.file->first(std::min(entry.file->size(), kRunLengthFileLimit + 1));
  return {LoadStatus::loaded, place_dump(file, kind, buffer), {}};
}

// A file that fails the header test may be a COPY picture of its kind: laid out in the buffer as
// the kind's dump.
std::optional<render::PictureExtent> place_copy(ScreenKind kind, std::size_t file_bytes,
                                                ImageBuffer& buffer) {
  if (file_bytes >= buffer.size()) return std::nullopt;
  const Bytes file(buffer.data(), file_bytes);
  const std::optional<CopyShape> shape = copy_picture_shape(kind, file);
  if (!shape) return std::nullopt;
  const std::vector<std::uint8_t> copy(file.begin(), file.end());
  place_copy_picture(kind, *shape, copy, buffer);
  return render::PictureExtent{shape->width, shape->height};
}

// Page 1 beside page 0, into the second buffer. Its colours are page 0's: nothing of its palette
// is read.
Page1 load_page1(const NameParts& name, ScreenKind kind, Pages pages, files::Listings& listings) {
  if (!render::pairs_pages(kind)) return {};
  const std::string prefix(name.directory);
  const std::string directory = prefix.empty() ? std::string(".") : prefix;
  const std::optional<std::string> found = find_companion(directory, name.leaf, kind, listings);
  if (!found) return {};
  if (pages.page1 == nullptr) pages.page1 = std::make_unique<ImageBuffer>();
  Page1 page1{Page1Status::paired, prefix + *found, {}};
  const LoadResult load = load_dump(page1.path, *pages.page1, kind, listings.inner_trees());
  if (load.read_error) {
    page1.status = Page1Status::read_failed;
    page1.error = load.read_error;
  } else if (!header_ok(*pages.page1, load.bytes)) {
    page1.status = Page1Status::not_a_page;
  }
  return page1;
}

}  // namespace

EntryPicture load_entry(const EntryRequest& entry, Pages pages, files::Listings& listings,
                        const ViewSettings& settings, EntryWatch* watch) {
  const NameParts name = split_name(entry.path);
  EntryPicture picture;
  picture.kind = kind_from_extension(name.extension);
  if (picture.kind == ScreenKind::none) picture.kind = entry.unnamed_kind;
  const ScreenKind kind = picture.kind;
  ImageBuffer& buffer = pages.page0;
  bool coloured = false;
  const char letter = kind_letter(name.extension);
  if (has_own_palette(kind) && letter != '\0') {
    PaletteLookup lookup{palette_file_name(name.base_name, letter), {}};
    lookup.read = palette::read_palette_file(lookup.name, buffer, listings);
    if (watch) watch->palette_looked_up(lookup);
    if (lookup.read.bytes) {
      // The palette file lies where the dump goes: its colours are taken before the dump is read.
      picture.colours = palette::palette_file_colours(palette::PaletteTable(buffer.data(), 32),
                                                      *lookup.read.bytes);
      if (watch) watch->colours_chosen(picture.colours);
      coloured = true;
    }
  }
  picture.load = place_file(entry, kind, buffer, listings);
  const bool loaded = picture.load.status == LoadStatus::loaded;
  if (!coloured) {
    // Taken of the file as read, before a COPY picture is laid out.
    picture.colours = palette::dump_colours(kind, buffer, loaded ? picture.load.bytes : 0,
                                            settings.mono_mode, settings.msx1_palette);
    if (watch) watch->colours_chosen(picture.colours);
  }
  if (!loaded) return picture;
  picture.picture = header_ok(buffer, picture.load.bytes);
  if (!picture.picture) {
    if (const auto extent = place_copy(kind, picture.load.bytes, buffer)) {
      picture.picture = true;
      picture.extent = *extent;
    }
    return picture;
  }
  if (!entry.path.empty()) picture.page1 = load_page1(name, kind, pages, listings);
  const SpriteTables sprites = sprite_tables(kind, letter);
  // The sprites lie on the chip's lines: none on a pair's interlaced ones.
  if (settings.sprites != SpriteSize::none && !picture.paired() &&
      render::holds_sprite_tables(buffer, picture.load.bytes, sprites)) {
    picture.sprites = sprites;
    picture.sprite_size = settings.sprites;
  }
  return picture;
}

render::PictureShape entry_rows(const EntryPicture& entry, const Pages& pages,
                                std::vector<Rgb8>& palette, std::vector<std::uint8_t>& rows) {
  if (entry.paired()) {
    return render::interlaced_picture(entry.kind, pages.page0, *pages.page1, entry.colours.msx,
                                      palette, rows);
  }
  const render::PictureShape shape =
      render::dump_picture(entry.kind, pages.page0, entry.colours.msx, palette, rows, entry.extent);
  const auto& chip = entry.colours.chip;
  if (chip) {
    std::copy_n(chip->begin(), std::min(palette.size(), chip->size()), palette.begin());
  }
  if (entry.sprites.mode == SpriteMode::none) return shape;
  MsxPalette sprite_msx = entry.colours.msx;
  if (const std::size_t table = entry.sprites.palette; table != 0) {
    const std::size_t at = kBsaveHeaderSize + table;
    const std::size_t supplied = entry.load.bytes > at ? entry.load.bytes - at : 0;
    sprite_msx = palette::table_colours(
        palette::PaletteTable(pages.page0.data() + at, palette::kPaletteTableSize), supplied);
  }
  render::draw_sprites(pages.page0, entry.sprites, entry.sprite_size, shape,
                       facts_of(entry.kind).export_line_repeat, rows,
                       chip ? *chip : render::palette_colours(sprite_msx));
  return shape;
}

}  // namespace zelv::entry

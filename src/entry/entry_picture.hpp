#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entry/read_dump.hpp"
#include "files/directory_listing.hpp"
#include "format/colour.hpp"
#include "format/dump.hpp"
#include "format/settings.hpp"
#include "palette/palette.hpp"
#include "render/picture.hpp"

// From an entry to the picture shown of it: the dump placed in the buffer, its colours, page 1
// beside it, and what went wrong on the way. The viewer, the export, the GdkPixbuf loaders and
// the fuzz targets all take this one road.
namespace zelv::entry {

using Bytes = std::span<const std::uint8_t>;

struct EntryRequest {
  // On this system, or through a disk image or archive as the listings read it; empty for a file
  // without a name, beside which nothing is looked for.
  std::string_view path;
  std::optional<Bytes> file;                   // the file in hand; nullopt: `path` is read
  ScreenKind unnamed_kind = ScreenKind::none;  // the kind when the name tells none
};

struct Pages {
  ImageBuffer& page0;
  std::unique_ptr<ImageBuffer>& page1;  // made when a page 1 is first read
};

// A palette file that was looked for: `read.bytes` nullopt when none could be opened.
struct PaletteLookup {
  std::string name;
  palette::PaletteFileRead read;
};

enum class Page1Status : std::uint8_t { none, paired, read_failed, not_a_page };

struct Page1 {
  Page1Status status = Page1Status::none;
  std::string path;  // the file found beside the entry
  files::IoError error;
};

struct EntryPicture {
  ScreenKind kind = ScreenKind::none;
  LoadResult load;
  // Loaded, and a dump that passes the header test or a COPY picture laid out as one.
  bool picture = false;
  render::PictureExtent extent;  // a COPY picture's part; 0 wide for the whole dump
  palette::EntryColours colours;
  // The sprites the export draws: asked for, and the dump holds their tables; mode none else.
  SpriteTables sprites;
  SpriteSize sprite_size = SpriteSize::none;
  Page1 page1;
  bool paired() const { return page1.status == Page1Status::paired; }
};

// What the viewer hears while an entry is read, in the order it happens: what it says of the
// palette file, and sets of the colours, comes before what is said while the dump is read (where
// the palette file's colours were found), or after it.
class EntryWatch {
 public:
  virtual void palette_looked_up(const PaletteLookup& lookup) = 0;
  virtual void colours_chosen(const palette::EntryColours& colours) = 0;

 protected:
  ~EntryWatch() = default;
};

EntryPicture load_entry(const EntryRequest& entry, Pages pages, files::Listings& listings,
                        const ViewSettings& settings, EntryWatch* watch = nullptr);

// The export's picture of what `load_entry` placed in `pages`: the pair, the COPY picture's part,
// or the dump.
render::PictureShape entry_rows(const EntryPicture& entry, const Pages& pages,
                                std::vector<Rgb8>& palette, std::vector<std::uint8_t>& rows);

}  // namespace zelv::entry

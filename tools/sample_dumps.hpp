#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Generated MSX pictures: the project's own samples, test fixtures and fuzz seeds.
namespace zelv::samples {

using Bytes = std::vector<std::uint8_t>;

// A BSAVE header for a dump of `end_address + 1` bytes from address 0, followed by the bytes.
Bytes bsave(const Bytes& vram);
// The same with a header that claims `end` as its last address, whatever `vram` holds.
Bytes bsave(const Bytes& vram, unsigned end);

// A 32-byte MSX palette table from 3-bit (red, green, blue) levels.
Bytes palette_table(const std::uint8_t (&levels)[16][3]);

// 16 vertical colour bars with a grey ramp below; the palette table inside the dump.
Bytes screen5_colour_bars();
// Its companion palette file (a warm palette), 32 bytes.
Bytes screen5_bars_palette_file();
// A 512-wide test card: checkerboard, one-pixel lines and a circle.
Bytes screen7_test_card();
// SCREEN 8: red across, green down, blue in bands.
Bytes screen8_gradient();
// SCREEN 12: a YJK colour wheel around a luminance ramp.
Bytes screen12_colour_wheel();
// A smooth, noisy "photograph" in SCREEN 8 or 12, the hard case for dither and compression.
Bytes screen8_photo(std::uint32_t seed);
Bytes screen12_photo(std::uint32_t seed);
// SCREEN 2: tiles of every third, their names crossing each bank, a valid palette table.
Bytes screen2_tiles();
// SCREEN 6: four-colour bands and diagonals, the palette table inside the dump.
Bytes screen6_bands();
// SCREEN 10: the colour wheel with a frame and bars of palette pixels over it.
Bytes screen10_framed_wheel();
// A dump packed by the run-length rule of 0xFD files; `inclusive`: the end address is the
// stream's length less one, as one editor writes it.
Bytes run_length_packed(const Bytes& dump, bool inclusive = false);
// A stream of runs as it stands behind a 0xFD header.
Bytes packed_stream(const Bytes& stream, bool inclusive = false);
// SCREEN 3: blocks of every colour under names crossing the table, a valid palette table.
Bytes screen3_blocks();
// Page 1 of an interlaced pair whose page 0 is `dump`: every byte's nibbles swapped and
// some bits flipped.
Bytes second_page(const Bytes& dump);
// The top-left `width` x `height` of a bitmap dump as BASIC's COPY saves it: `bits` a pixel,
// the pixels one after another with no padding between rows.
Bytes copy_picture(const Bytes& dump, int bits, int bytes_per_line, int width, int height);
// Header byte 0 is not 0xFE.
Bytes bad_header();

struct SampleFile {
  std::string name;
  Bytes bytes;
};
// Every sample under its file name, as tools/make_samples writes them: pictures a newcomer is
// shown first, each of which shows.
std::vector<SampleFile> all_samples();
// The tests' own files beside them: a dump whose header is refused.
std::vector<SampleFile> fixture_samples();
// The forms real collections hold beyond plain dumps: packed pictures of every kind, names real
// tools write, SCREEN 3, COPY pictures and interlaced pairs.
std::vector<SampleFile> collection_samples();
// The samples that lie beside that one as page 1 of its interlaced picture.
std::vector<SampleFile> pages_beside(std::string_view name);
// The bytes of the sample of that file name; nullopt for a name that is not one.
std::optional<Bytes> sample_named(std::string_view name);

// The i-th picture of a generated collection: the four kinds, photographs and flat drawings.
SampleFile collection_picture(int i);

}  // namespace zelv::samples

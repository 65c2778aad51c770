// Damaged and hostile input, one table: each row makes its files, runs the real binary and states
// exactly what it must print, its exit code, its snapshots and what is left of the user's files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sample_dumps.hpp"
#include "support/expected_output.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"

namespace zelv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

using testing::cannot_open;
using testing::failed_entry;
using testing::kEntryNotShown;
using testing::kNoMatch;
using testing::kUnsupported;
using testing::kUsage;
using testing::not_a_picture;
std::string cannot_write(const std::string& name) {
  return name + ":が、書き込み出来ませんでした。\n";
}

// --- Fixtures -----------------------------------------------------------------------------

Bytes header(std::uint8_t id, std::uint8_t start_low, std::uint8_t start_high) {
  return {id, start_low, start_high, 0, 0, 0, 0};
}

// A BSAVE dump of `vram_size` bytes whose first `picture_bytes` all hold `fill`.
Bytes dump(std::size_t vram_size, std::size_t picture_bytes, std::uint8_t fill) {
  Bytes vram(vram_size, 0);
  std::fill_n(vram.begin(), picture_bytes, fill);
  return samples::bsave(vram);
}

// SCREEN 8 in full white: every byte 0xFF, so every pixel drawn is index 7.
Bytes white_screen8() { return dump(256 * 212, 256 * 212, 0xFF); }

// SCREEN 5 with byte 0xF2 everywhere (indices 15 and 2) and the whole in-dump table white.
Bytes screen5_f2_with_white_table() {
  Bytes d = dump(0x76A0, 128 * 212, 0xF2);
  for (std::size_t i = 0; i < 16; ++i) {
    d[0x7687 + 2 * i] = 0x77;
    d[0x7687 + 2 * i + 1] = 0x07;
  }
  return d;
}

// SCREEN 7 with byte 0x12 everywhere, entry 1 red and entry 2 green in its table.
Bytes screen7_12_red_green(std::size_t file_size) {
  Bytes d = dump(0xFAA1, 256 * 212, 0x12);
  d[0xFA87 + 2] = 0x70;
  d[0xFA87 + 5] = 0x07;
  d.resize(file_size, 0xFF);
  return d;
}

// Entries 0 to 14 at MSX level 1 in every channel, entry 15 at 0; then white entries.
Bytes palette_file(std::size_t length) {
  Bytes p;
  for (int i = 0; i < 15; ++i) p.insert(p.end(), {0x11, 0x01});
  p.insert(p.end(), {0x00, 0x00});
  while (p.size() < 100) p.insert(p.end(), {0x77, 0x07});
  p.resize(length);
  return p;
}

// The .rgb bytes of the fixed palette: the display levels of its 16 entries.
// clang-format off
const Bytes kFixedRgb = {1, 1, 1,   1, 1, 15,   15, 1, 1,   15, 1, 15,
                         1, 15, 1,  1, 15, 15,  15, 15, 1,  15, 15, 15,
                         1, 1, 1,   1, 1, 7,    7, 1, 1,    7, 1, 7,
                         1, 7, 1,   1, 7, 7,    7, 7, 1,    7, 7, 7};
// clang-format on

Bytes old_rgb_file() {
  Bytes b(100);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(200 + i % 50);
  return b;
}

void put(const fs::path& path, const Bytes& bytes) { testing::write_file(path, bytes); }

// --- Expectations -------------------------------------------------------------------------

struct Pixel {
  int x, y, index;
};
struct Colour {
  int index;
  Rgb rgb;  // as the snapshot's palette holds it: 17 x the 4-bit level
};
struct Snapshot {
  std::string file;  // in snap/
  std::vector<Pixel> pixels;
  std::vector<Colour> colours;
};
struct FileAfter {
  std::string path;
  enum { bytes, directory, absent } kind = bytes;
  Bytes content;
};

struct Row {
  std::string name{};
  std::function<void(const fs::path&)> make{};
  std::vector<std::string> args{};  // after --display=none --verbose --snapshot=snap
  std::string out{};
  std::string err{};
  int exit_code = 0;
  std::size_t snapshots = 0;  // files in snap/
  std::vector<Snapshot> drawn{};
  std::vector<FileAfter> files{};
  std::string input{};        // typed before the run starts (less than a pipe holds)
  bool unprivileged = false;  // run as a user who is not root
  // Runs zelv through this command, its arguments last (a shell redirection, a resource limit).
  std::vector<std::string> through{};
  // Called at the n-th wait step (from 1), before the key that ends it is typed.
  std::function<void(const fs::path&, int)> at_wait{};
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// --- Running ------------------------------------------------------------------------------

constexpr int kNobody = 65534;
constexpr auto kTimeLimit = std::chrono::seconds(60);

// Runs zelv in `dir`, typing one key after each bell line of a wait step; killed and reported
// as exit code -1 when it runs past the time limit (a read that blocks).
testing::RunResult run_row(const Row& row, const fs::path& dir, const std::string& binary) {
  std::vector<std::string> argv;
  if (row.unprivileged && geteuid() == 0) {
    argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
            "--regid=" + std::to_string(kNobody), "--clear-groups"};
  }
  argv.insert(argv.end(), row.through.begin(), row.through.end());
  argv.insert(argv.end(), {binary, "--display=none", "--verbose", "--snapshot=snap"});
  argv.insert(argv.end(), row.args.begin(), row.args.end());
  testing::RunSetup setup;
  setup.cwd = dir;
  setup.input = row.input;
  setup.time_limit = kTimeLimit;
  setup.at_wait = [&](int wait) {
    if (row.at_wait) row.at_wait(dir, wait);
  };
  return testing::run_command(std::move(argv), setup);
}

std::size_t count_files(const fs::path& dir) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
  return n;
}

class BadInput : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override { dir_ = testing::fresh_dir("bad-" + GetParam().name); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    if (!bin_.empty()) fs::remove_all(bin_, ec);
  }
  // The binary as the run's user can reach it: a build directory may lie where only root can.
  std::string binary() {
    if (!GetParam().unprivileged || geteuid() != 0) return ZELV_BINARY;
    bin_ = testing::fresh_dir("bad-bin-" + GetParam().name);
    fs::copy_file(ZELV_BINARY, bin_ / "zelv");
    return (bin_ / "zelv").string();
  }
  fs::path dir_, bin_;
};

TEST_P(BadInput, PrintsExactlyAndLosesNothing) {
  const Row& row = GetParam();
  row.make(dir_);
  if (row.unprivileged) {
    fs::create_directory(dir_ / "snap");
    fs::permissions(dir_ / "snap", fs::perms::all);
  }
  const auto r = run_row(row, dir_, binary());
  ASSERT_NE(r.exit_code, -1) << "still running after " << kTimeLimit.count() << " s";
  EXPECT_EQ(r.out, row.out);
  EXPECT_EQ(r.err, row.err);
  EXPECT_EQ(r.exit_code, row.exit_code);
  EXPECT_EQ(count_files(dir_ / "snap"), row.snapshots);
  for (const Snapshot& s : row.drawn) {
    const auto png = testing::read_png(dir_ / "snap" / s.file);
    ASSERT_TRUE(png.ok) << s.file;
    for (const Pixel& p : s.pixels) {
      EXPECT_EQ(png.indices[static_cast<std::size_t>(p.y) * 640 + p.x], p.index)
          << s.file << " at (" << p.x << ", " << p.y << ")";
    }
    for (const Colour& c : s.colours) {
      EXPECT_EQ(png.palette.at(c.index), c.rgb) << s.file << " entry " << c.index;
    }
  }
  for (const FileAfter& f : row.files) {
    const fs::path path = dir_ / f.path;
    switch (f.kind) {
      case FileAfter::bytes:
        EXPECT_EQ(testing::read_file(path), f.content) << f.path;
        break;
      case FileAfter::directory:
        EXPECT_TRUE(fs::is_directory(path)) << f.path;
        EXPECT_EQ(count_files(path), 0u) << f.path;
        break;
      case FileAfter::absent:
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << f.path;
        break;
    }
  }
}

// --- The table ----------------------------------------------------------------------------

const Rgb kLevel1 = {17, 17, 17};     // MSX level 0
const Rgb kLevel3 = {51, 51, 51};     // MSX level 1
const Rgb kWhite = {255, 255, 255};   // MSX level 7
const Rgb kPowerOn2 = {51, 221, 51};  // power-on entry 2: MSX (1, 6, 1)
const Rgb kPowerOn14 = {187, 187, 187};

// A white SCREEN 8 picture drawn with the fixed palette.
Snapshot white_picture(const std::string& file) {
  return {file, {{320, 300, 7}, {0, 396, 7}, {639, 396, 7}, {320, 398, 0}}, {{7, kWhite}}};
}
// Graphics all index 0, below the rows that the text can take.
Snapshot blank(const std::string& file) { return {file, {{320, 390, 0}, {639, 399, 0}}, {}}; }

Row palette_file_row(std::size_t length, std::vector<Colour> colours) {
  Row row;
  row.name = "PaletteFileOf" + std::to_string(length) + "Bytes";
  row.make = [length](const fs::path& d) {
    put(d / "P.SC5", screen5_f2_with_white_table());
    put(d / "P.PL5", palette_file(length));
  };
  row.args = {"P.SC5"};
  row.out = "P.SC5\n";
  row.snapshots = 1;
  row.drawn = {{"0001-P.SC5.png", {{0, 300, 15}, {2, 300, 2}, {639, 300, 2}}, std::move(colours)}};
  return row;
}

// The first n bytes of a header: 0xFE and zeros.
Bytes first_bytes(std::size_t n) {
  Bytes b = header(0xFE, 0, 0);
  b.resize(n);
  return b;
}

std::vector<Row> rows() {
  std::vector<Row> t;
  t.push_back({.name = "EmptyFile",
               .make = [](const fs::path& d) { put(d / "E.SC8", {}); },
               .args = {"E.SC8"},
               .out = "E.SC8\n" + kUnsupported,
               .err = not_a_picture("E.SC8"),
               .exit_code = kEntryNotShown,
               .snapshots = 1,
               .drawn = {blank("0001-E.SC8.png")}});
  // Files of one and two bytes end before the start address, so they have no header to pass;
  // from three bytes on, 0xFE 0x00 0x00 passes and the rest of the picture is zeros.
  t.push_back({.name = "OneToSixBytes",
               .make =
                   [](const fs::path& d) {
                     for (std::size_t n = 1; n <= 6; ++n) {
                       put(d / ("B" + std::to_string(n) + ".SC8"), first_bytes(n));
                     }
                   },
               .args = {"B?.SC8"},
               .out = "B1.SC8\n" + kUnsupported + "B2.SC8\n" + kUnsupported +
                      "B3.SC8\nB4.SC8\nB5.SC8\nB6.SC8\n",
               .err = not_a_picture("B1.SC8") + not_a_picture("B2.SC8"),
               .exit_code = kEntryNotShown,
               .snapshots = 6});
  t.push_back({.name = "HeaderOnly",
               .make = [](const fs::path& d) { put(d / "H.SC5", header(0xFE, 0, 0)); },
               .args = {"H.SC5"},
               .out = "H.SC5\n",
               .err = cannot_open("H.PL5"),
               .snapshots = 1,
               .drawn = {{"0001-H.SC5.png",
                          {{320, 300, 0}},
                          {{0, kLevel1}, {2, kPowerOn2}, {14, kPowerOn14}, {15, kWhite}}}}});
  t.push_back({.name = "FirstByteIsNotFE",
               .make =
                   [](const fs::path& d) {
                     Bytes b = white_screen8();
                     b[0] = 0xFC;  // 0xFD: a packed file of this length
                     put(d / "N.SC8", b);
                   },
               .args = {"N.SC8"},
               .out = "N.SC8\n" + kUnsupported,
               .err = not_a_picture("N.SC8"),
               .exit_code = kEntryNotShown,
               .snapshots = 1,
               .drawn = {blank("0001-N.SC8.png")}});
  t.push_back({.name = "StartAddressIsNotZero",
               .make =
                   [](const fs::path& d) {
                     Bytes b = white_screen8();
                     b[2] = 0x80;  // the second page, 0x8000
                     put(d / "S1.SC8", b);
                     b[1] = 0x01;
                     b[2] = 0x00;
                     put(d / "S2.SC8", b);
                   },
               .args = {"S*.SC8"},
               .out = "S1.SC8\n" + kUnsupported + "S2.SC8\n" + kUnsupported,
               .err = not_a_picture("S1.SC8") + not_a_picture("S2.SC8"),
               .exit_code = kEntryNotShown,
               .snapshots = 2,
               .drawn = {blank("0001-S1.SC8.png"), blank("0002-S2.SC8.png")}});
  // 64168 bytes fill the buffer exactly; a whole 64 KB bank is cut there. Both hold the
  // SCREEN 7 table, whose entries 1 and 2 are red and green.
  for (const std::size_t size : {std::size_t{64168}, std::size_t{65543}}) {
    const std::string name = "F" + std::to_string(size) + ".SC7";
    t.push_back({.name = "FileOf" + std::to_string(size) + "Bytes",
                 .make = [=](const fs::path& d) { put(d / name, screen7_12_red_green(size)); },
                 .args = {name},
                 .out = name + "\n",
                 .err = cannot_open("F" + std::to_string(size) + ".PL7"),
                 .snapshots = 1,
                 .drawn = {{"0001-" + name + ".png",
                            {{0, 390, 1},
                             {1, 390, 2},
                             {2, 390, 2},
                             {3, 390, 1},
                             {4, 390, 2},
                             {638, 390, 1},
                             {639, 390, 2},
                             {639, 398, 0}},
                            {{0, kLevel1}, {1, {255, 17, 17}}, {2, {17, 255, 17}}}}}});
  }
  // Entries 0 and 1 are in the file, entry 2 only half: it and all after take power-on colours.
  t.push_back(
      {.name = "DumpEndsInsideItsPaletteTable",
       .make =
           [](const fs::path& d) {
             Bytes b = dump(0x76A0, 128 * 200, 0x01);
             const std::uint8_t table[] = {0x77, 0x07, 0x25, 0x06, 0x70};
             std::copy(std::begin(table), std::end(table), b.begin() + 0x7687);
             b.resize(0x7687 + 5);
             put(d / "T.SC5", b);
           },
       .args = {"T.SC5"},
       .out = "T.SC5\n",
       .err = cannot_open("T.PL5"),
       .snapshots = 1,
       .drawn = {{"0001-T.SC5.png",
                  {{0, 300, 0}, {2, 300, 1}, {4, 300, 1}, {5, 300, 0}, {639, 300, 1}},
                  {{0, kWhite}, {1, {85, 221, 187}}, {2, kPowerOn2}, {3, {119, 255, 119}}}}}});
  // A palette file is used for what it holds, never mixed with the dump's white table; an entry
  // it does not hold whole takes the power-on colour.
  const std::vector<Colour> nothing_supplied = {
      {0, kLevel1}, {2, kPowerOn2}, {14, kPowerOn14}, {15, kWhite}};
  const std::vector<Colour> all_supplied = {
      {0, kLevel3}, {2, kLevel3}, {14, kLevel3}, {15, kLevel1}};
  t.push_back(palette_file_row(0, nothing_supplied));
  t.push_back(palette_file_row(1, nothing_supplied));
  t.push_back(palette_file_row(31, {{0, kLevel3}, {2, kLevel3}, {14, kLevel3}, {15, kWhite}}));
  t.push_back(palette_file_row(32, all_supplied));
  t.push_back(palette_file_row(48, all_supplied));
  t.push_back(palette_file_row(100, all_supplied));
  t.push_back({.name = "DirectoryNamedLikeAPicture",
               .make = [](const fs::path& d) { fs::create_directory(d / "X.SC5"); },
               .args = {"*.SC5", "X.SC5"},
               .out = kNoMatch + kNoMatch,
               .err = "zelv: *.SC5: no file matches\nzelv: X.SC5: no file matches\n",
               .exit_code = kEntryNotShown});
  t.push_back({.name = "DirectoryNamedLikeAPaletteFile",
               .make =
                   [](const fs::path& d) {
                     put(d / "A.SC5", screen5_f2_with_white_table());
                     fs::create_directory(d / "A.PL5");
                   },
               .args = {"A.SC5"},
               .out = "A.SC5\n",
               .err = cannot_open("A.PL5"),
               .snapshots = 1,
               .drawn = {{"0001-A.SC5.png", {{0, 300, 15}}, {{0, kWhite}, {15, kWhite}}}}});
  t.push_back({.name = "LinkToAMissingFile",
               .make = [](const fs::path& d) { fs::create_symlink("gone", d / "L.SC8"); },
               .args = {"L.SC8"},
               .out = "L.SC8\n" + kUsage,
               .err = cannot_open("L.SC8") +
                      failed_entry("L.SC8", "cannot open: No such file or directory"),
               .exit_code = kEntryNotShown,
               .snapshots = 1});
  t.push_back({.name = "LinkLoop",
               .make =
                   [](const fs::path& d) {
                     fs::create_symlink("L2.SC8", d / "L1.SC8");
                     fs::create_symlink("L1.SC8", d / "L2.SC8");
                   },
               .args = {"L1.SC8"},
               .out = "L1.SC8\n" + kUsage,
               .err = cannot_open("L1.SC8") +
                      failed_entry("L1.SC8", "cannot open: Too many levels of symbolic links"),
               .exit_code = kEntryNotShown,
               .snapshots = 1});
  t.push_back({.name = "FifoNamedLikeAPicture",
               .make = [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "X.SC8").c_str(), 0644), 0); },
               .args = {"X.SC8", "*.*"},
               .out = kNoMatch + kNoMatch,
               .err = "zelv: X.SC8: no file matches\nzelv: *.*: no file matches\n",
               .exit_code = kEntryNotShown});
  // Links are followed: one to a device and one to a FIFO are not pictures either.
  t.push_back({.name = "LinksToADeviceAndAFifo",
               .make =
                   [](const fs::path& d) {
                     ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0644), 0);
                     fs::create_symlink("/dev/zero", d / "L1.SC8");
                     fs::create_symlink("fifo", d / "L2.SC8");
                   },
               .args = {"*.SC8"},
               .out = kNoMatch,
               .err = "zelv: *.SC8: no file matches\n",
               .exit_code = kEntryNotShown});
  t.push_back({.name = "FifosNamedLikeThePaletteAndRgbFiles",
               .make =
                   [](const fs::path& d) {
                     put(d / "A.SC5", screen5_f2_with_white_table());
                     ASSERT_EQ(mkfifo((d / "A.PL5").c_str(), 0644), 0);
                     ASSERT_EQ(mkfifo((d / "A.rgb").c_str(), 0644), 0);
                   },
               .args = {"/r", "A.SC5"},
               .out = "A.SC5\n",
               .err = cannot_open("A.PL5") + cannot_open("A.rgb"),
               .exit_code = 1,
               .snapshots = 1,
               .drawn = {{"0001-A.SC5.png", {{0, 300, 15}}, {{0, kWhite}, {15, kWhite}}}}});
  // Listed, then gone before its turn: the run waits after the first picture, and the file is
  // deleted while it waits.
  t.push_back({.name = "FileVanishesAfterListing",
               .make =
                   [](const fs::path& d) {
                     put(d / "A.SC8", white_screen8());
                     put(d / "B.SC8", white_screen8());
                   },
               .args = {"/k", "*.SC8"},
               .out = "A.SC8\n\a\nB.SC8\n" + kUsage + "\a\n",
               .err = cannot_open("B.SC8") +
                      failed_entry("B.SC8", "cannot open: No such file or directory"),
               .exit_code = kEntryNotShown,
               .snapshots = 2,
               .drawn = {white_picture("0001-A.SC8.png"), blank("0002-B.SC8.png")},
               .at_wait =
                   [](const fs::path& d, int n) {
                     if (n == 1) fs::remove(d / "B.SC8");
                   }});
  // Opened but no file to read: nothing drawn, no wait for a writer, and only the line for
  // scripts said.
  t.push_back({.name = "FileBecomesAFifoAfterListing",
               .make =
                   [](const fs::path& d) {
                     put(d / "A.SC8", white_screen8());
                     put(d / "B.SC8", white_screen8());
                   },
               .args = {"/k", "*.SC8"},
               .out = "A.SC8\n\a\nB.SC8\n\a\n",
               .err = failed_entry("B.SC8", "cannot open: not a regular file"),
               .exit_code = kEntryNotShown,
               .snapshots = 2,
               .drawn = {white_picture("0001-A.SC8.png"), blank("0002-B.SC8.png")},
               .at_wait =
                   [](const fs::path& d, int n) {
                     if (n != 1) return;
                     fs::remove(d / "B.SC8");
                     ASSERT_EQ(mkfifo((d / "B.SC8").c_str(), 0644), 0);
                   }});
  // ソフト in Shift-JIS: its first character's second byte is 0x5C, a backslash.
  const std::string soft = "\x83\x5C\x83\x74\x83\x67";
  t.push_back({.name = "ShiftJisName",
               .make =
                   [=](const fs::path& d) {
                     put(d / (soft + ".SC5"), screen5_f2_with_white_table());
                     Bytes p = palette_file(32);
                     p[30] = 0x70;  // entry 15 red
                     put(d / (soft + ".PL5"), p);
                   },
               .args = {"/r", "*.SC5"},
               .out = soft + ".SC5\n",
               .snapshots = 1,
               .drawn = {{"0001-" + soft + ".SC5.png",
                          {{0, 300, 15}, {2, 300, 2}},
                          {{0, kLevel3}, {15, {255, 17, 17}}}}},
               .files = {{soft + ".rgb", FileAfter::bytes, {3, 3, 3, 3, 3, 3, 3,  3, 3, 3, 3, 3, 3,
                                                            3, 3, 3, 3, 3, 3, 3,  3, 3, 3, 3, 3, 3,
                                                            3, 3, 3, 3, 3, 3, 3,  3, 3, 3, 3, 3, 3,
                                                            3, 3, 3, 3, 3, 3, 15, 1, 1}}}});
  const std::string not_utf8 = "\xFF\xFE\x80";
  t.push_back({.name = "InvalidUtf8Name",
               .make = [=](const fs::path& d) { put(d / (not_utf8 + ".SC8"), white_screen8()); },
               .args = {"*.SC8"},
               .out = not_utf8 + ".SC8\n",
               .snapshots = 1,
               .drawn = {white_picture("0001-" + not_utf8 + ".SC8.png")}});
  const std::string controls = "\x1B[2J\r\t\b\x07";
  t.push_back({.name = "ControlCharactersInName",
               .make = [=](const fs::path& d) { put(d / (controls + ".SC8"), white_screen8()); },
               .args = {"*.SC8"},
               .out = controls + ".SC8\n",
               .snapshots = 1,
               .drawn = {white_picture("0001-" + controls + ".SC8.png")}});
  // A listed name with backslashes names that file, not one two directories up; its base name
  // ends at its first dot, so the .rgb file is "sub\.rgb" beside it.
  const std::string escape = "sub\\..\\..\\X";
  t.push_back(
      {.name = "BackslashesInListedName",
       .make =
           [=](const fs::path& d) {
             fs::create_directories(d / "d" / "sub");
             put(d / "d" / (escape + ".SC8"), white_screen8());
             put(d / "X.SC8", header(0x00, 0, 0));
           },
       .args = {"/r", "d/"},
       .out = "d/" + escape + ".SC8\n",
       .snapshots = 1,
       .drawn = {white_picture("0001-" + escape + ".SC8.png")},
       .files = {{"d/sub\\.rgb", FileAfter::bytes, kFixedRgb}, {"X.rgb", FileAfter::absent, {}}}});
  std::string long_path;
  for (int i = 0; i < 19; ++i) long_path += std::string(199, 'd') + "/";
  long_path += std::string(194, 'e') + "/X.SC8";
  t.push_back({.name = "PathOf4000Characters",
               .make =
                   [=](const fs::path& d) {
                     ASSERT_EQ(long_path.size(), 4000u);
                     fs::create_directories(d / fs::path(long_path).parent_path());
                     put(d / long_path, white_screen8());
                   },
               .args = {long_path},
               .out = long_path + "\n",
               .snapshots = 1,
               .drawn = {white_picture("0001-X.SC8.png")}});
  // Small pictures of two white lines; a space typed for each cuts it short after its first,
  // which is drawn on rows 0 and 1 (the second line would cover rows 1 and 2).
  std::string five_thousand;
  for (int i = 0; i < 5000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "many/P%04d.SC8\n", i);
    five_thousand += line;
  }
  const Snapshot first_line_only = {"", {{600, 0, 7}, {600, 1, 7}, {600, 2, 0}}, {{7, kWhite}}};
  Snapshot first = first_line_only, last = first_line_only;
  first.file = "0001-P0000.SC8.png";
  last.file = "5000-P4999.SC8.png";
  t.push_back({.name = "FiveThousandPictures",
               .make =
                   [](const fs::path& d) {
                     fs::create_directory(d / "many");
                     const Bytes two_lines = dump(512, 512, 0xFF);
                     for (int i = 0; i < 5000; ++i) {
                       char name[16];
                       std::snprintf(name, sizeof name, "P%04d.SC8", i);
                       put(d / "many" / name, two_lines);
                     }
                   },
               .args = {"many/"},
               .out = five_thousand,
               .snapshots = 5000,
               .drawn = {first, last},
               .input = std::string(5000, ' ')});

  // The .rgb file: a failure is reported, the picture is still drawn, the run ends with 1, and
  // no byte of an existing file after its 48th is ever changed. A link is never followed.
  t.push_back({.name = "RgbFileLinkedToAFullDisk",
               .make =
                   [](const fs::path& d) {
                     put(d / "W.SC8", white_screen8());
                     fs::create_symlink("/dev/full", d / "W.rgb");
                   },
               .args = {"/r", "W.SC8"},
               .out = "W.SC8\n",
               .err = cannot_open("W.rgb"),
               .exit_code = 1,
               .snapshots = 1,
               .drawn = {white_picture("0001-W.SC8.png")}});
  t.push_back({.name = "RgbFileLinkedToThePictureItself",
               .make =
                   [](const fs::path& d) {
                     put(d / "P.SC5", screen5_f2_with_white_table());
                     fs::create_symlink("P.SC5", d / "P.rgb");
                   },
               .args = {"/r", "P.SC5"},
               .out = "P.SC5\n",
               .err = cannot_open("P.PL5") + cannot_open("P.rgb"),
               .exit_code = 1,
               .snapshots = 1,
               .drawn = {{"0001-P.SC5.png", {{0, 300, 15}}, {{0, kWhite}, {15, kWhite}}}},
               .files = {{"P.SC5", FileAfter::bytes, screen5_f2_with_white_table()}}});
  t.push_back({.name = "RgbFileLinkedOutsideToNothing",
               .make =
                   [](const fs::path& d) {
                     put(d / "W.SC8", white_screen8());
                     fs::create_symlink("elsewhere/new.rgb", d / "W.rgb");
                     fs::create_directory(d / "elsewhere");
                   },
               .args = {"/r", "W.SC8"},
               .out = "W.SC8\n",
               .err = cannot_open("W.rgb"),
               .exit_code = 1,
               .snapshots = 1,
               .drawn = {white_picture("0001-W.SC8.png")},
               .files = {{"elsewhere/new.rgb", FileAfter::absent, {}}}});
  // A full disk (a file-size limit of 20 bytes): nothing half written is left under a final
  // name; the .rgb this run made is removed again, an existing one keeps its other bytes.
  t.push_back(
      {.name = "OutputsOnAFullDisk",
       .make = [](const fs::path& d) { put(d / "W.SC8", white_screen8()); },
       .args = {"/r", "W.SC8"},
       .out = "W.SC8\n",
       .err = cannot_write("W.rgb") + "zelv: cannot write snap/0001-W.SC8.png: File too large\n",
       .exit_code = 1,
       .files = {{"W.rgb", FileAfter::absent, {}}},
       .through = {"/usr/bin/prlimit", "--fsize=20"}});
  Bytes partly_rewritten = old_rgb_file();
  std::copy_n(kFixedRgb.begin(), 20, partly_rewritten.begin());
  t.push_back(
      {.name = "ExistingRgbFileOnAFullDisk",
       .make =
           [](const fs::path& d) {
             put(d / "W.SC8", white_screen8());
             put(d / "W.rgb", old_rgb_file());
           },
       .args = {"/r", "W.SC8"},
       .out = "W.SC8\n",
       .err = cannot_write("W.rgb") + "zelv: cannot write snap/0001-W.SC8.png: File too large\n",
       .exit_code = 1,
       .files = {{"W.rgb", FileAfter::bytes, partly_rewritten}},
       .through = {"/usr/bin/prlimit", "--fsize=20"}});
  t.push_back({.name = "RgbFileIsADirectory",
               .make =
                   [](const fs::path& d) {
                     put(d / "W.SC8", white_screen8());
                     fs::create_directory(d / "W.rgb");
                   },
               .args = {"/r", "W.SC8"},
               .out = "W.SC8\n",
               .err = cannot_open("W.rgb"),
               .exit_code = 1,
               .snapshots = 1,
               .drawn = {white_picture("0001-W.SC8.png")},
               .files = {{"W.rgb", FileAfter::directory, {}}}});
  t.push_back({.name = "RgbFileReadOnlyForAnUnprivilegedUser",
               .make =
                   [](const fs::path& d) {
                     put(d / "W.SC8", white_screen8());
                     put(d / "W.rgb", old_rgb_file());
                     fs::permissions(d / "W.rgb", fs::perms::owner_read | fs::perms::group_read |
                                                      fs::perms::others_read);
                   },
               .args = {"/r", "W.SC8"},
               .out = "W.SC8\n",
               .err = cannot_open("W.rgb"),
               .exit_code = 1,
               .snapshots = 1,
               .drawn = {white_picture("0001-W.SC8.png")},
               .files = {{"W.rgb", FileAfter::bytes, old_rgb_file()}},
               .unprivileged = true});
  Bytes rewritten = old_rgb_file();
  std::copy(kFixedRgb.begin(), kFixedRgb.end(), rewritten.begin());
  t.push_back({.name = "RgbFileOf100Bytes",
               .make =
                   [](const fs::path& d) {
                     put(d / "W.SC8", white_screen8());
                     put(d / "W.rgb", old_rgb_file());
                   },
               .args = {"/r", "W.SC8"},
               .out = "W.SC8\n",
               .snapshots = 1,
               .drawn = {white_picture("0001-W.SC8.png")},
               .files = {{"W.rgb", FileAfter::bytes, rewritten}}});
  // A link planted under a snapshot's name is replaced by the snapshot, never written through.
  t.push_back({.name = "SnapshotNamePlantedAsALink",
               .make =
                   [](const fs::path& d) {
                     put(d / "W.SC8", white_screen8());
                     put(d / "victim", old_rgb_file());
                     fs::create_directory(d / "snap");
                     fs::create_symlink("../victim", d / "snap" / "0001-W.SC8.png");
                   },
               .args = {"W.SC8"},
               .out = "W.SC8\n",
               .snapshots = 1,
               .drawn = {white_picture("0001-W.SC8.png")},
               .files = {{"victim", FileAfter::bytes, old_rgb_file()}}});
  // Closed standard streams: nothing the program prints may land in a file it writes.
  t.push_back({.name = "StandardStreamsClosed",
               .make = [](const fs::path& d) { put(d / "W.SC5", white_screen8()); },
               .args = {"/r", "W.SC5"},
               .exit_code = 1,
               .snapshots = 1,
               .drawn = {{"0001-W.SC5.png", {}, {}}},
               .through = {"/bin/sh", "-c", "exec \"$@\" <&- >&- 2>&-", "sh"}});
  t.push_back({.name = "StandardOutputOnAFullDisk",
               .make = [](const fs::path& d) { put(d / "W.SC8", white_screen8()); },
               .args = {"W.SC8"},
               .err = "zelv: cannot write standard output: No space left on device\n",
               .exit_code = 1,
               .snapshots = 1,
               .drawn = {white_picture("0001-W.SC8.png")},
               .through = {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"}});
  t.push_back({.name = "HelpOnAFullDisk",
               .make = [](const fs::path&) {},
               .args = {"/h"},
               .err = "zelv: cannot write standard output: No space left on device\n",
               .exit_code = 1,
               .through = {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"}});
  // Files that open but fail to read: the reason is given, and what was read is used.
  t.push_back({.name = "DumpAndPaletteFileThatFailToRead",
               .make =
                   [](const fs::path& d) {
                     fs::create_symlink("/proc/self/mem", d / "M.SC5");
                     put(d / "A.SC5", screen5_f2_with_white_table());
                     fs::create_symlink("/proc/self/mem", d / "A.PL5");
                   },
               .args = {"*.SC5"},
               .out = "A.SC5\nM.SC5\n" + kUnsupported,
               .err = "zelv: cannot read A.PL5: Input/output error\n" + cannot_open("M.PL5") +
                      failed_entry("M.SC5", "cannot read: Input/output error"),
               .exit_code = kEntryNotShown,
               .snapshots = 2,
               .drawn = {{"0001-A.SC5.png", {{0, 300, 15}}, {{15, kWhite}, {2, {51, 221, 51}}}}}});
  // No thread can be started (a process limit of 1): the loop's own thread writes the snapshots.
  t.push_back({.name = "SnapshotWorkersCannotStart",
               .make =
                   [](const fs::path& d) {
                     put(d / "V.SC8", white_screen8());
                     put(d / "W.SC8", white_screen8());
                   },
               .args = {"*.SC8"},
               .out = "V.SC8\nW.SC8\n",
               .snapshots = 2,
               .drawn = {white_picture("0001-V.SC8.png"), white_picture("0002-W.SC8.png")},
               .unprivileged = true,
               // The leak checker needs a thread of its own, which the limit refuses.
               .through = {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1",
                           "/usr/bin/prlimit", "--nproc=1"}});
  t.push_back(
      {.name = "DumpUnreadableForAnUnprivilegedUser",
       .make =
           [](const fs::path& d) {
             put(d / "W.SC8", white_screen8());
             fs::permissions(d / "W.SC8", fs::perms::none);
           },
       .args = {"W.SC8"},
       .out = "W.SC8\n" + kUsage,
       .err = cannot_open("W.SC8") + failed_entry("W.SC8", "cannot open: Permission denied"),
       .exit_code = kEntryNotShown,
       .snapshots = 1,
       .unprivileged = true});
  return t;
}

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
}  // namespace zelv

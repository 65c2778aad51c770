// Where the new kinds take their colours from, and files of them that end early.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_dumps.hpp"
#include "support/e2e_fixture.hpp"
#include "support/png_read.hpp"
#include "support/run_binary.hpp"

namespace zelv::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

Bytes dump(int end, const Bytes& vram) { return samples::bsave(vram, static_cast<unsigned>(end)); }

// The exported picture in RGB; empty when there is none.
std::vector<Rgb> exported_rgb(const fs::path& path, std::uint32_t& width) {
  const auto png = testing::read_png(path);
  if (!png.ok) return {};
  width = png.width;
  std::vector<Rgb> rgb(png.rgb.size() / 3);
  std::memcpy(rgb.data(), png.rgb.data(), png.rgb.size());
  return rgb;
}

class KindsTest : public InDirectory {
 protected:
  RunResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), "--export=out");
    return headless(args);
  }
  Rgb at(const std::string& name, std::uint32_t x, std::uint32_t y) {
    std::uint32_t width = 0;
    const auto rgb = exported_rgb(dir_ / "out" / (name + ".png"), width);
    const std::size_t i = static_cast<std::size_t>(y) * width + x;
    return i < rgb.size() ? rgb[i] : Rgb{1, 2, 3};
  }
};

// Colour row 0 of name 0: fg 2 bg 1, pattern 0x80; the table's entries 0 (white), 1 and 2.
Bytes screen2_vram(std::size_t size) {
  Bytes vram(0x3800);
  vram[0x0000] = 0x80;
  vram[0x2000] = 0x21;
  const std::uint8_t table[] = {0x77, 0x07, 0x70, 0x00, 0x03, 0x07};
  std::copy(std::begin(table), std::end(table), vram.begin() + 0x1B80);
  vram.resize(size);
  return vram;
}

// SCREEN 2 has no palette file: one beside it is not read, nor asked for. Its table counts only
// where the file holds all of it; a file that ends inside the name or colour table is zeros from
// there, drawn and exported all the same.
TEST_F(KindsTest, Screen2TableOnlyWhenTheFileHoldsItAll) {
  write_file(dir_ / "A.SC2", dump(0x37FF, screen2_vram(0x3800)));
  write_file(dir_ / "A.PL2", Bytes(32, 0x77));
  write_file(dir_ / "B.SC2", dump(0x37FF, screen2_vram(0x2001)));  // colour row 0 only
  write_file(dir_ / "C.SC2", dump(0x37FF, screen2_vram(0x1B90)));  // half the table
  write_file(dir_ / "D.SC2", dump(0x37FF, screen2_vram(0x1900)));  // inside the name table
  const RunResult r = run({"A.SC2", "B.SC2", "C.SC2", "D.SC2"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find("PL2"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ZELV Error"), std::string::npos) << r.out;
  EXPECT_EQ(at("A.SC2", 0, 0), (Rgb{0, 255, 109}));
  EXPECT_EQ(at("A.SC2", 1, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(at("B.SC2", 0, 0), (Rgb{0, 255, 109}));
  EXPECT_EQ(at("B.SC2", 1, 191), (Rgb{255, 255, 255}));  // entry 0 of the table
  EXPECT_EQ(at("C.SC2", 0, 0), (Rgb{0, 0, 0}));          // power-on entry 0
  EXPECT_EQ(at("D.SC2", 0, 0), (Rgb{0, 0, 0}));          // power-on entry 0
}

// SCREEN 6 takes NAME.PL6 first, the dump's table otherwise, as SCREEN 5 does.
TEST_F(KindsTest, Screen6PaletteFileBeforeTheDumpsTable) {
  Bytes vram(0x76A0);
  vram[0] = 0x1B;
  vram[0x7682] = 0x70;  // entry 1 red in the dump
  write_file(dir_ / "E.SC6", dump(0x769F, vram));
  write_file(dir_ / "F.SC6", dump(0x769F, vram));
  write_file(dir_ / "F.PL6", {0, 0, 0x07, 0x00});  // entry 1 blue in the file
  const RunResult r = run({"E.SC6", "F.SC6"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE((r.out + r.err).find("E.PL6"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(at("E.SC6", 1, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(at("F.SC6", 1, 1), (Rgb{0, 0, 255}));
  EXPECT_EQ(at("F.SC6", 2, 0), (Rgb{36, 219, 36}));  // entry 2 beyond the file: power-on
}

}  // namespace
}  // namespace zelv::testing

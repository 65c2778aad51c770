// Disk images and archives as directories: made at test time by mtools, lha, zip, 7z and tar,
// shown, exported and snapshotted by the real binary as the same files on disk are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "sample_dumps.hpp"
#include "support/e2e_fixture.hpp"
#include "support/expected_output.hpp"
#include "support/run_binary.hpp"

namespace zelv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::kUnsupported;
using testing::not_a_picture;

class Containers : public testing::InDirectory {
 protected:
  void SetUp() override {
    InDirectory::SetUp();
    fs::create_directory(dir_ / "plain");
    testing::write_file(dir_ / "plain/BARS.SC5", samples::screen5_colour_bars());
    testing::write_file(dir_ / "plain/GRAD.SC8", samples::screen8_gradient());
    testing::write_file(dir_ / "plain/PACKED.SC8",
                        samples::run_length_packed(samples::screen8_gradient()));
    testing::write_file(dir_ / "plain/TILES.SC2", samples::screen2_tiles());
  }
  // Run in the test's directory; the tools' chatter is dropped.
  void sh(const std::string& command) const {
    const std::string line = "cd '" + dir_.string() + "' && export MTOOLS_SKIP_CHECK=1 && (" +
                             command + ") >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  }
  // disk.dsk: BARS.SC5 GRAD.SC8 at the top, SUB/PACKED.SC8; pics.lzh: all four;
  // pics.zip: disk.dsk and TILES.SC2.
  void make_all() const {
    sh("mformat -C -f 720 -i disk.dsk :: && mmd -i disk.dsk ::SUB && "
       "mcopy -i disk.dsk plain/BARS.SC5 plain/GRAD.SC8 :: && "
       "mcopy -i disk.dsk plain/PACKED.SC8 ::SUB");
    sh("cd plain && lha a ../pics.lzh BARS.SC5 GRAD.SC8 PACKED.SC8 TILES.SC2");
    sh("cp plain/TILES.SC2 . && zip -q pics.zip disk.dsk TILES.SC2 && rm TILES.SC2");
  }
  testing::RunResult zelv(std::vector<std::string> args) const { return headless(args); }
  Bytes file(const std::string& name) const { return testing::read_file(dir_ / name); }
  std::vector<std::string> names_in(const std::string& directory) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / directory))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// One byte longer than a packed file may be (its end address at 0xFFFF): refused inside an
// archive as on disk.
TEST_F(Containers, APackedFileTooLongIsRefusedInsideAnArchiveAsOnDisk) {
  Bytes packed(65544, 0x11);
  const std::uint8_t header[] = {0xFD, 0, 0, 0xFF, 0xFF, 0, 0};
  std::copy(std::begin(header), std::end(header), packed.begin());
  testing::write_file(dir_ / "plain/LONG.SC8", packed);
  sh("cd plain && zip -q ../long.zip LONG.SC8");
  for (const std::string path : {"plain/LONG.SC8", "long.zip/LONG.SC8"}) {
    const auto r = zelv({path});
    EXPECT_EQ(r.out, path + "\n" + kUnsupported);
    EXPECT_EQ(r.err, not_a_picture(path));
    EXPECT_EQ(r.exit_code, testing::kEntryNotShown) << path;
  }
}

TEST_F(Containers, EveryPictureInsideIsShownExportedAndSnapshottedAsOnDisk) {
  make_all();
  const auto reference = zelv({"--export=ref", "plain/"});
  ASSERT_EQ(reference.exit_code, 0) << reference.err;
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::vector<std::string> exports;
  };
  fs::create_directory(dir_ / "all");
  for (const char* name : {"disk.dsk", "pics.lzh", "pics.zip"}) fs::copy(dir_ / name, dir_ / "all");
  const Case cases[] = {
      {{"disk.dsk"}, "disk.dsk/BARS.SC5\ndisk.dsk/GRAD.SC8\n", {"BARS.SC5.png", "GRAD.SC8.png"}},
      {{"pics.lzh"},
       "pics.lzh/BARS.SC5\npics.lzh/GRAD.SC8\npics.lzh/PACKED.SC8\npics.lzh/TILES.SC2\n",
       {"BARS.SC5.png", "GRAD.SC8.png", "PACKED.SC8.png", "TILES.SC2.png"}},
      {{"pics.zip/disk.dsk"},
       "pics.zip/disk.dsk/BARS.SC5\npics.zip/disk.dsk/GRAD.SC8\n",
       {"BARS.SC5.png", "GRAD.SC8.png"}},
      {{"disk.dsk/SUB/", "disk.dsk/*.sc8", "disk.dsk/SUB", "disk.dsk/grad.sc8"},
       "disk.dsk/SUB/PACKED.SC8\ndisk.dsk/GRAD.SC8\ndisk.dsk/SUB/PACKED.SC8\ndisk.dsk/GRAD.SC8\n",
       {"GRAD.SC8.png", "GRAD.SC8~2.png", "PACKED.SC8.png", "PACKED.SC8~2.png"}},
      {{"all"},
       "all/disk.dsk/BARS.SC5\nall/disk.dsk/GRAD.SC8\nall/pics.lzh/BARS.SC5\n"
       "all/pics.lzh/GRAD.SC8\nall/pics.lzh/PACKED.SC8\nall/pics.lzh/TILES.SC2\n"
       "all/pics.zip/TILES.SC2\nall/pics.zip/disk.dsk/BARS.SC5\nall/pics.zip/disk.dsk/GRAD.SC8\n",
       {"BARS.SC5.png", "BARS.SC5~2.png", "BARS.SC5~3.png", "GRAD.SC8.png", "GRAD.SC8~2.png",
        "GRAD.SC8~3.png", "PACKED.SC8.png", "TILES.SC2.png", "TILES.SC2~2.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    fs::remove_all(dir_ / "out");
    fs::remove_all(dir_ / "snap");
    std::vector<std::string> args = {"--export=out", "--snapshot=snap"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = zelv(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    // BARS.SC5 has no palette file: only that is said.
    EXPECT_EQ(r.err.find("zelv:"), std::string::npos) << r.err;
    EXPECT_EQ(names_in("out"), c.exports);
    EXPECT_EQ(names_in("snap").size(), c.exports.size());
    for (const std::string& name : c.exports) {
      // FILE~2.png is the second entry named FILE: the same picture as FILE.png on disk.
      const std::string plain = name.substr(0, std::min(name.find('~'), name.find(".png")));
      EXPECT_EQ(file("out/" + name), file("ref/" + plain + ".png")) << name;
    }
  }
}

// A noise picture barely packs: neither it nor the archive around it shows in the stream's first
// bytes, and a packed file of no archive stays the file it is.
TEST_F(Containers, PackedArchivesOfNoisePicturesAreShown) {
  std::mt19937 engine(8);
  Bytes vram(54272);
  for (auto& byte : vram) byte = static_cast<std::uint8_t>(engine());
  fs::create_directory(dir_ / "noise");
  testing::write_file(dir_ / "noise/NOISE.SC8", samples::bsave(vram));
  sh("tar -C noise -czf n.tgz NOISE.SC8 && tar -C noise -cjf n.tbz NOISE.SC8 && "
     "tar -C noise -cJf n.txz NOISE.SC8 && zip -q all.zip n.tgz n.tbz n.txz && "
     "seq 20000 | gzip > text.gz");
  ASSERT_EQ(zelv({"--export=ref", "noise/NOISE.SC8"}).exit_code, 0);
  for (const std::string name : {"n.tgz", "n.tbz", "n.txz"}) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_ / "out");
    const auto r = zelv({"--export=out", name});
    EXPECT_EQ(r.out, name + "/NOISE.SC8\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(file("out/NOISE.SC8.png"), file("ref/NOISE.SC8.png"));
  }
  // Inside another archive, read into memory.
  const auto inner = zelv({"all.zip"});
  EXPECT_EQ(inner.out,
            "all.zip/n.tbz/NOISE.SC8\nall.zip/n.tgz/NOISE.SC8\nall.zip/n.txz/NOISE.SC8\n");
  EXPECT_EQ(inner.err, "");
  const auto text = zelv({"text.gz"});
  EXPECT_EQ(text.out, "text.gz\n" + kUnsupported);
  EXPECT_EQ(text.err, not_a_picture("text.gz"));
  EXPECT_EQ(text.exit_code, 2);
}

TEST_F(Containers, PaletteFileIsFoundInTheSameContainerWithoutRegardToCase) {
  testing::write_file(dir_ / "plain/bars.pl5", samples::screen5_bars_palette_file());
  sh("cd plain && zip -q ../pal.zip BARS.SC5 bars.pl5 && cp bars.pl5 BARS.PL5");
  const auto reference = zelv({"--export=ref", "plain/BARS.SC5"});
  const auto r = zelv({"--export=out", "pal.zip/BARS.SC5"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "pal.zip/BARS.SC5\n");
  EXPECT_EQ(file("out/BARS.SC5.png"), file("ref/BARS.SC5.png"));
}

TEST_F(Containers, RgbFileGoesBesideTheOutermostContainerNeverIntoIt) {
  make_all();
  fs::create_directory(dir_ / "box");
  fs::rename(dir_ / "pics.zip", dir_ / "box/pics.zip");
  const Bytes zip = file("box/pics.zip");
  const auto r = zelv({"/r", "box/pics.zip/disk.dsk/BARS.SC5"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(names_in("box"), (std::vector<std::string>{"BARS.rgb", "pics.zip"}));
  EXPECT_EQ(file("box/BARS.rgb").size(), 48u);
  EXPECT_EQ(file("box/pics.zip"), zip);

  fs::remove(dir_ / "box/BARS.rgb");
  fs::create_directory(dir_ / "box/BARS.rgb");
  const auto refused = zelv({"/r", "box/pics.zip/disk.dsk/BARS.SC5"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find(testing::cannot_open("box/BARS.rgb")), std::string::npos)
      << refused.err;
}

// Damaged and hostile containers: a message naming the image or entry, the rest still shown, and
// nothing written from a name inside.
TEST_F(Containers, BadContainersGiveMessagesAndTheRestIsShown) {
  struct Case {
    const char* name;
    const char* make;  // shell, in the test's directory, with plain/ at hand
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int exit_code;
  };
  // mformat's 720 KB layout: FAT at 512 and 2048; the first file's chain starts at cluster 2.
  const char* const loop =
      "mformat -C -f 720 -i loop.dsk :: && mcopy -i loop.dsk plain/GRAD.SC8 plain/TILES.SC2 :: && "
      "for at in 515 2051; do printf '\\002\\040\\000' | "
      "dd of=loop.dsk bs=1 seek=$at conv=notrunc; done";
  const Case cases[] = {
      {"FatLoop",
       loop,
       {"loop.dsk"},
       "loop.dsk/GRAD.SC8\nloop.dsk/TILES.SC2\n",
       "zelv: loop.dsk: cluster chain loops\nzelv: loop.dsk/GRAD.SC8: cluster chain loops\n",
       0},
      {"TruncatedImage",
       "mformat -C -f 720 -i cut.dsk :: && mcopy -i cut.dsk plain/TILES.SC2 :: && "
       "truncate -s 20000 cut.dsk",
       {"cut.dsk"},
       "cut.dsk/TILES.SC2\n",
       "zelv: cut.dsk/TILES.SC2: disk image cut short\n",
       0},
      {"GzipBomb",
       "truncate -s 200M plain/ZERO.BIN && cd plain && "
       "tar cf - TILES.SC2 ZERO.BIN | gzip -1 > ../bomb.tgz && rm ZERO.BIN",
       {"bomb.tgz"},
       "bomb.tgz/TILES.SC2\nbomb.tgz/ZERO.BIN\n" + kUnsupported,
       "zelv: bomb.tgz: archive unpacks to too many bytes\n" + not_a_picture("bomb.tgz/ZERO.BIN"),
       2},
      {"HugeEntryIsNeverRead",
       "truncate -s 1G plain/ZERO.BIN && cd plain && zip -q -1 ../big.zip ZERO.BIN GRAD.SC8 && "
       "rm ZERO.BIN",
       {"big.zip"},
       "big.zip/GRAD.SC8\nbig.zip/ZERO.BIN\n" + kUnsupported,
       not_a_picture("big.zip/ZERO.BIN"),
       2},
      {"ParentNamesAreOnlyNames",
       "cd plain && python3 -c \"import zipfile; z = zipfile.ZipFile('../up.zip', 'w'); "
       "z.write('GRAD.SC8', '../../UP.SC8'); z.write('GRAD.SC8', 'OK.SC8')\"",
       {"--export=out", "up.zip", "up.zip/../../UP.SC8"},
       "up.zip/OK.SC8\nup.zip/../../UP.SC8\n",
       "",
       0},
      {"EncryptedEntry",
       "cd plain && zip -q -P secret ../enc.zip TILES.SC2 && zip -q ../enc.zip GRAD.SC8",
       {"enc.zip"},
       "enc.zip/GRAD.SC8\nenc.zip/TILES.SC2\n" + kUnsupported,
       "zelv: enc.zip/TILES.SC2: entry encrypted\n" + not_a_picture("enc.zip/TILES.SC2"),
       2},
      {"NestedTooDeep",
       "cp plain/GRAD.SC8 . && zip -q n1.zip GRAD.SC8 && zip -q n2.zip n1.zip && "
       "zip -q n3.zip n2.zip && zip -q n4.zip n3.zip && zip -q n5.zip n4.zip",
       {"n4.zip", "n5.zip"},
       "n4.zip/n3.zip/n2.zip/n1.zip/GRAD.SC8\nn5.zip/n4.zip/n3.zip/n2.zip/n1.zip\n" + kUnsupported,
       "zelv: n5.zip/n4.zip/n3.zip/n2.zip/n1.zip: containers nested too deep\n" +
           not_a_picture("n5.zip/n4.zip/n3.zip/n2.zip/n1.zip"),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sh(c.make);
    const auto r = zelv(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
  EXPECT_EQ(names_in("out"), (std::vector<std::string>{"OK.SC8.png", "UP.SC8.png"}));
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "UP.SC8"));
}

}  // namespace
}  // namespace zelv

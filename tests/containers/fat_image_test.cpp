#include <algorithm>
#include <cstring>
#include <functional>

#include "container_fixtures.hpp"
#include "containers/container.hpp"

namespace zelv::containers::testing {
namespace {

// mformat -f 720: 512-byte sectors, 2 a cluster, 1 reserved, 2 FATs of 3, 112 root entries.
constexpr std::size_t kSector = 512;
constexpr std::size_t kFat = kSector;
constexpr std::size_t kRoot = 7 * kSector;
constexpr std::size_t kData = 14 * kSector;
constexpr std::size_t kCluster = 2 * kSector;

std::size_t cluster_at(std::uint32_t cluster) { return kData + (cluster - 2) * kCluster; }

// The offset of an 8.3 entry ("A       SC5") within the directory at `dir`.
std::size_t entry_at(const Bytes& image, std::size_t dir, const char* name11) {
  for (std::size_t at = dir; at + 32 <= image.size(); at += 32)
    if (std::memcmp(&image[at], name11, 11) == 0) return at;
  ADD_FAILURE() << "no entry " << name11;
  return 0;
}
std::uint32_t first_cluster(const Bytes& image, std::size_t entry) {
  return image[entry + 26] | image[entry + 27] << 8;
}
void set_fat12(Bytes& image, std::uint32_t cluster, std::uint32_t value) {
  for (std::size_t fat = 0; fat < 2; ++fat) {
    const std::size_t at = kFat + fat * 3 * kSector + cluster * 3 / 2;
    if (cluster & 1) {
      image[at] = static_cast<std::uint8_t>((image[at] & 0x0F) | (value << 4 & 0xF0));
      image[at + 1] = static_cast<std::uint8_t>(value >> 4);
    } else {
      image[at] = static_cast<std::uint8_t>(value);
      image[at + 1] = static_cast<std::uint8_t>((image[at + 1] & 0xF0) | (value >> 8 & 0x0F));
    }
  }
}

class FatImage : public Workdir {
 protected:
  // A.SC5 over ten clusters, a lower-case name (a long-name entry with it), a subdirectory
  // with a file, a deleted file and a volume label.
  void make_disk() {
    write("A.SC5", content(10000, 1));
    write("pic.sc7", content(3000, 2));
    write("B.SC8", content(700, 3));
    write("GONE.SC5", content(100, 4));
    sh("export MTOOLS_SKIP_CHECK=1; mformat -C -f 720 -v MSXDISK -i disk.dsk :: && "
       "mcopy -i disk.dsk pic.sc7 A.SC5 GONE.SC5 :: && mmd -i disk.dsk ::SUB && "
       "mcopy -i disk.dsk B.SC8 ::SUB/ && mdel -i disk.dsk ::GONE.SC5");
  }
};

TEST_F(FatImage, ListsFilesAndSubdirectoriesInDiskOrderAndReadsThem) {
  make_disk();
  const Opened opened = open_container_file(path("disk.dsk"));
  ASSERT_TRUE(opened.container) << static_cast<int>(opened.error);
  Container& disk = *opened.container;
  EXPECT_EQ(disk.listing_error(), ContainerError::none);
  EXPECT_EQ(names_of(disk), (std::vector<std::string>{"PIC.SC7", "A.SC5", "SUB/", "SUB/B.SC8"}));
  EXPECT_EQ(disk.entries()[1].size, 10000u);
  for (const auto& [name, file] :
       {std::pair{"A.SC5", "A.SC5"}, {"PIC.SC7", "pic.sc7"}, {"SUB/B.SC8", "B.SC8"}}) {
    const EntryData data = disk.read(index_of(disk, name));
    EXPECT_EQ(data.error, ContainerError::none) << name;
    EXPECT_EQ(data.bytes, read(file)) << name;
  }
  EXPECT_EQ(disk.read(index_of(disk, "SUB")).error, ContainerError::not_a_file);
  EXPECT_EQ(disk.read(1, 9999).error, ContainerError::entry_too_large);
  EXPECT_EQ(entries_in(disk, ""), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(entries_in(disk, "SUB"), std::vector<std::size_t>{3});
  // The same from memory.
  const Opened in_memory = open_container(read("disk.dsk"));
  ASSERT_TRUE(in_memory.container);
  EXPECT_EQ(names_of(*in_memory.container), names_of(disk));
}

// 5760 clusters of one sector: a FAT of 16-bit entries, its chains crossing many sectors of it.
TEST_F(FatImage, ReadsSixteenBitFats) {
  write("LONG.SC7", content(120000, 7));
  write("SHORT.SC5", content(10, 8));
  sh("export MTOOLS_SKIP_CHECK=1; mformat -C -f 2880 -c 1 -i big.dsk :: && "
     "mcopy -i big.dsk SHORT.SC5 LONG.SC7 ::");
  const Opened opened = open_container_file(path("big.dsk"));
  ASSERT_TRUE(opened.container);
  EXPECT_EQ(opened.container->listing_error(), ContainerError::none);
  EXPECT_EQ(names_of(*opened.container), (std::vector<std::string>{"SHORT.SC5", "LONG.SC7"}));
  EXPECT_EQ(opened.container->read(1).bytes, read("LONG.SC7"));
  EXPECT_EQ(opened.container->read(0).bytes, read("SHORT.SC5"));
  sh("head -c 2949121 /dev/zero >> big.dsk");
  EXPECT_EQ(open_container_file(path("big.dsk")).error, ContainerError::image_too_large);
}

// What MSX-DOS 1 wrote: no parameter block, the FAT's media byte saying which disk it is.
Bytes msx_dos1_disk(std::size_t kilobytes, std::uint8_t media, std::size_t sectors_per_fat) {
  Bytes image(kilobytes * 1024, 0);
  image[0] = 0xEB;  // a jump, but no block behind it
  image[1] = 0xFE;
  image[2] = 0x90;
  const std::size_t root = (1 + 2 * sectors_per_fat) * kSector;
  const std::size_t data = root + 7 * kSector;
  for (std::size_t fat = 0; fat < 2; ++fat) {
    const std::size_t at = kSector + fat * sectors_per_fat * kSector;
    const std::uint8_t head[] = {media, 0xFF, 0xFF, 0x03, 0xF0, 0xFF};  // cluster 2 -> 3 -> end
    std::copy(std::begin(head), std::end(head), image.begin() + static_cast<std::ptrdiff_t>(at));
  }
  const char name[] =
      "\x05"
      "ICTURE SC5";  // 0x05 stands for 0xE5 as a first byte
  std::memcpy(&image[root], name, 11);
  image[root + 26] = 2;
  image[root + 28] = 0xDC;  // 1500 bytes
  image[root + 29] = 0x05;
  const Bytes bytes = content(1500, 9);
  std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(data));
  return image;
}

TEST(MsxDos1Disk, WithoutParameterBlockTheSizeAndMediaByteGiveTheGeometry) {
  for (const auto& [kilobytes, media, fat_sectors] :
       {std::tuple{720, 0xF9, 3}, std::tuple{360, 0xF8, 2}}) {
    const Bytes image = msx_dos1_disk(kilobytes, media, fat_sectors);
    EXPECT_EQ(detect_container(std::span(image).first(kDetectBytes), image.size()),
              ContainerKind::disk_image);
    const Opened opened = open_container(image);
    ASSERT_TRUE(opened.container) << kilobytes;
    ASSERT_EQ(names_of(*opened.container), std::vector<std::string>{"\xE5ICTURE.SC5"});
    const EntryData data = opened.container->read(0);
    EXPECT_EQ(data.error, ContainerError::none);
    EXPECT_EQ(data.bytes, content(1500, 9));
  }
  // The media byte of the other size, or another size: no disk.
  for (const Bytes& image :
       {msx_dos1_disk(720, 0xF8, 3), msx_dos1_disk(360, 0xF9, 2), msx_dos1_disk(640, 0xF9, 3)})
    EXPECT_EQ(detect_container(image, image.size()), ContainerKind::none);
}

TEST(Detection, PlainDumpsAndOtherFilesAreNoContainers) {
  Bytes dump(64168, 0);
  dump[0] = 0xFE;
  dump[3] = 0xFF;
  dump[4] = 0xFF;
  EXPECT_EQ(detect_container(std::span(dump).first(kDetectBytes), dump.size()),
            ContainerKind::none);
  // A dump as long as a disk whose bytes at 512 look like an MSX-DOS 1 FAT.
  Bytes disk_sized = msx_dos1_disk(720, 0xF9, 3);
  std::copy(dump.begin(), dump.begin() + 7, disk_sized.begin());
  EXPECT_EQ(detect_container(disk_sized, disk_sized.size()), ContainerKind::none);
  const Bytes packed = {0xFD, 0, 0, 3, 0, 0, 0, 1, 2, 3};
  EXPECT_EQ(detect_container(packed, packed.size()), ContainerKind::none);
  const Bytes text(600, 'x');
  EXPECT_EQ(detect_container(text, text.size()), ContainerKind::none);
  EXPECT_EQ(detect_container({}, 0), ContainerKind::none);
  EXPECT_EQ(open_container(text).error, ContainerError::not_a_container);
}

// Each fault names itself; what lies outside it is still listed and read.
struct BadDisk {
  const char* what;
  std::function<void(Bytes&)> spoil;
  ContainerError error;
  std::vector<std::string> listed;
  const char* readable;  // an entry still read whole, or nullptr
  const char* unreadable;
};

TEST_F(FatImage, BadDisksNameTheirFaultAndTheRestIsListed) {
  make_disk();
  const Bytes good = read("disk.dsk");
  const std::size_t a = entry_at(good, kRoot, "A       SC5");
  const std::size_t sub = entry_at(good, kRoot, "SUB        ");
  const std::uint32_t a_cluster = first_cluster(good, a);
  const std::uint32_t sub_cluster = first_cluster(good, sub);
  const std::vector<std::string> all = {"PIC.SC7", "A.SC5", "SUB/", "SUB/B.SC8"};
  const std::vector<BadDisk> cases = {
      {"a chain that loops", [&](Bytes& d) { set_fat12(d, a_cluster + 3, a_cluster); },
       ContainerError::cluster_chain_loop, all, "PIC.SC7", "A.SC5"},
      {"a chain past the disk", [&](Bytes& d) { set_fat12(d, a_cluster + 1, 0xFE0); },
       ContainerError::cluster_out_of_range, all, "SUB/B.SC8", "A.SC5"},
      // 713 clusters, 2 to 714: the first number past them.
      {"a chain one cluster past the disk", [&](Bytes& d) { set_fat12(d, a_cluster + 1, 715); },
       ContainerError::cluster_out_of_range, all, "SUB/B.SC8", "A.SC5"},
      {"chains ended by other end marks",
       [&](Bytes& d) {
         set_fat12(d, a_cluster + 9, 0xFF8);
         set_fat12(d, first_cluster(d, a) - 1, 0xFFE);  // PIC.SC7's last, just before A.SC5
       },
       ContainerError::none, all, "A.SC5", nullptr},
      {"a file exactly as long as its clusters",
       [&](Bytes& d) {
         d[a + 28] = 0;  // 10240 bytes: ten clusters of 1024
         d[a + 29] = 0x28;
       },
       ContainerError::none, all, "PIC.SC7", nullptr},
      {"a chain into a free cluster", [&](Bytes& d) { set_fat12(d, a_cluster + 1, 0); },
       ContainerError::free_cluster_in_chain, all, "PIC.SC7", "A.SC5"},
      {"a file longer than its chain", [&](Bytes& d) { set_fat12(d, a_cluster, 0xFFF); },
       ContainerError::size_beyond_chain, all, "PIC.SC7", nullptr},
      {"a directory whose chain loops", [&](Bytes& d) { set_fat12(d, sub_cluster, sub_cluster); },
       ContainerError::cluster_chain_loop, all, "SUB/B.SC8", nullptr},
      {"a directory that holds itself",
       [&](Bytes& d) {
         const std::size_t at = cluster_at(sub_cluster) + 3 * 32;  // after ".", "..", B.SC8
         std::memcpy(&d[at], "SELF       ", 11);
         d[at + 11] = 0x10;
         d[at + 26] = static_cast<std::uint8_t>(sub_cluster);
         d[at + 27] = static_cast<std::uint8_t>(sub_cluster >> 8);
       },
       ContainerError::directory_cycle,
       {"PIC.SC7", "A.SC5", "SUB/", "SUB/B.SC8", "SUB/SELF/"},
       "SUB/B.SC8",
       nullptr},
      {"zero sectors per cluster",
       [&](Bytes& d) { d[13] = 0; },
       ContainerError::zero_sectors_per_cluster,
       {"PIC.SC7", "A.SC5", "SUB/"},
       nullptr,
       "A.SC5"},
      {"an image cut short",
       [&](Bytes& d) { d.resize(cluster_at(a_cluster) + kCluster); },
       ContainerError::truncated_image,
       {"PIC.SC7", "A.SC5", "SUB/"},
       nullptr,
       "A.SC5"},
      {"an image cut inside its root directory", [&](Bytes& d) { d.resize(a + 32 + 10); },
       ContainerError::truncated_image, std::vector<std::string>{"PIC.SC7", "A.SC5"}, nullptr,
       "A.SC5"},
  };
  for (const BadDisk& bad : cases) {
    SCOPED_TRACE(bad.what);
    Bytes image = good;
    bad.spoil(image);
    const Opened opened = open_container(image);
    ASSERT_TRUE(opened.container) << static_cast<int>(opened.error);
    Container& disk = *opened.container;
    EXPECT_EQ(disk.listing_error(), bad.error) << static_cast<int>(disk.listing_error());
    EXPECT_EQ(names_of(disk), bad.listed);
    if (bad.readable) {
      const std::string file = std::string(bad.readable) == "PIC.SC7"     ? "pic.sc7"
                               : std::string(bad.readable) == "SUB/B.SC8" ? "B.SC8"
                                                                          : bad.readable;
      const EntryData data = disk.read(index_of(disk, bad.readable));
      EXPECT_EQ(data.error, ContainerError::none);
      EXPECT_EQ(data.bytes, read(file));
    }
    if (bad.unreadable) {
      EXPECT_NE(disk.read(index_of(disk, bad.unreadable)).error, ContainerError::none);
    }
    for (std::size_t i = 0; i < disk.entries().size(); ++i)
      EXPECT_LE(disk.read(i).bytes.size(), disk.entries()[i].size);
  }
}

// Directories nested 34 deep: the disk is listed down to the 33rd, whose own entries are left
// out, and says why.
TEST_F(FatImage, DirectoriesNestedTooDeepAreListedDownToTheLimit) {
  std::string command = "export MTOOLS_SKIP_CHECK=1; mformat -C -f 720 -i deep.dsk ::";
  std::string inner = ":";
  for (int depth = 1; depth <= 34; ++depth) {
    inner += "/D";
    command += " && mmd -i deep.dsk :" + inner;
  }
  sh(command);
  const Opened opened = open_container_file(path("deep.dsk"));
  ASSERT_TRUE(opened.container);
  EXPECT_EQ(opened.container->listing_error(), ContainerError::directory_too_deep);
  const std::vector<std::string> names = names_of(*opened.container);
  ASSERT_EQ(names.size(), 33u);
  std::string deepest;
  for (int depth = 1; depth <= 33; ++depth) deepest += "D/";
  EXPECT_EQ(names.back(), deepest);
}

}  // namespace
}  // namespace zelv::containers::testing

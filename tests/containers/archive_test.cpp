#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "container_fixtures.hpp"
#include "containers/archive_functions.hpp"
#include "containers/container.hpp"

namespace zelv::containers::testing {
namespace {

class Archive : public Workdir {
 protected:
  // Two pictures in the top directory and one below; names given to the archivers in this
  // order.
  void make_files() {
    write("pics/B.SC5", content(30000, 1));
    write("pics/A.SC7", content(500, 2));
    write("pics/SUB/C.SC8", content(54279, 3));
  }
  Opened open(const std::string& name) const { return open_container_file(path(name)); }
  // `member` gzipped once and given `count` times, as gzip members one after another, then the
  // tar's end: a packed stream that unpacks to far more than it holds.
  Bytes repeated_gzip(const Bytes& member, std::size_t count) const {
    write("member", member);
    write("end", Bytes(1024, 0));
    sh("gzip -n -f member end");
    const Bytes packed = read("member.gz"), end = read("end.gz");
    Bytes stream;
    stream.reserve(packed.size() * count + end.size());
    for (std::size_t i = 0; i < count; ++i)
      stream.insert(stream.end(), packed.begin(), packed.end());
    stream.insert(stream.end(), end.begin(), end.end());
    return stream;
  }
  void expect_contents(Container& c, const std::string& prefix) const {
    for (const char* name : {"B.SC5", "A.SC7", "SUB/C.SC8"}) {
      const EntryData data = c.read(index_of(c, prefix + name));
      EXPECT_EQ(data.error, ContainerError::none) << name << ": " << static_cast<int>(data.error);
      EXPECT_EQ(data.bytes, read(std::string("pics/") + name)) << name;
    }
  }
};

TEST_F(Archive, EveryFormatListsItsEntriesInItsOwnOrderAndReadsThem) {
  make_files();
  const char* files = "B.SC5 A.SC7 SUB/C.SC8";
  const std::vector<std::pair<std::string, std::string>> archives = {
      {"p.zip", std::string("cd pics && zip -q ../p.zip ") + files},
      {"p.7z", std::string("cd pics && 7zz a -bd ../p.7z ") + files},
      {"p.tar", std::string("tar -C pics -cf p.tar ") + files},
      {"p.tgz", std::string("tar -C pics -czf p.tgz ") + files},
      {"p.tbz", std::string("tar -C pics -cjf p.tbz ") + files},
      {"p.txz", std::string("tar -C pics -cJf p.txz ") + files},
      {"p.lzh", std::string("cd pics && jlha a ../p.lzh ") + files},
  };
  for (const auto& [name, command] : archives) {
    SCOPED_TRACE(name);
    sh(command);
    // The program loads the archive reader only for what its first bytes let pass.
    const Bytes whole = read(name);
    // The minimum is needed for short archives: taking more from a span than it holds is
    // undefined.
    EXPECT_TRUE(may_be_archive(std::span(whole).first(std::min<std::size_t>(whole.size(), 8192))));
    const Opened opened = open(name);
    // An assertion that ends the test, since the next line dereferences the container.
    ASSERT_TRUE(opened.container) << static_cast<int>(opened.error);
    Container& archive = *opened.container;
    EXPECT_EQ(archive.listing_error(), ContainerError::none);
    std::vector<std::string> files_only;
    for (const Entry& e : archive.entries())
      if (!e.directory) files_only.push_back(e.name);
    if (name == "p.7z") {  // 7-Zip keeps its own order of names
      std::sort(files_only.begin(), files_only.end());
      EXPECT_EQ(files_only, (std::vector<std::string>{"A.SC7", "B.SC5", "SUB/C.SC8"}));
    } else {
      EXPECT_EQ(files_only, (std::vector<std::string>{"B.SC5", "A.SC7", "SUB/C.SC8"}));
    }
    EXPECT_EQ(archive.entries()[index_of(archive, "B.SC5")].size, 30000u);
    expect_contents(archive, "");
    expect_contents(archive, "");  // again, from the archive's start
    std::vector<std::string> implied;
    EXPECT_EQ(entries_in(archive, "SUB", &implied),
              std::vector<std::size_t>{index_of(archive, "SUB/C.SC8")});
    entries_in(archive, "", &implied);
    // The archivers were given files and not SUB itself, so the directory is known just from the
    // name SUB/C.SC8.
    EXPECT_EQ(implied, std::vector<std::string>{"SUB"});
    // Found by content whatever the name, from memory as from a file.
    sh("cp " + name + " renamed.dat");
    const Opened again = open_container(read("renamed.dat"));
    ASSERT_TRUE(again.container);
    EXPECT_EQ(again.container->entries().size(), archive.entries().size());
    expect_contents(*again.container, "");
  }
}

// bzip2 unpacks whole blocks of up to 900 KB, and a noise picture comes out of gzip or xz no
// smaller: the first bytes hold no archive header, the whole stream does.
TEST_F(Archive, PackedStreamsOfNoiseAreOpenedWhole) {
  write("noise/N.SC8", noise(54279, 1));
  write("noise/M.SC5", noise(30000, 2));
  for (const char* flag : {"z", "j", "J"}) {
    SCOPED_TRACE(flag);
    sh(std::string("tar -C noise -c") + flag + "f n.tar.x N.SC8 M.SC5");
    const Bytes whole = read("n.tar.x");
    EXPECT_EQ(detect_container(std::span(whole).first(kDetectBytes), whole.size()),
              ContainerKind::packed_stream);
    Opened from_file = open("n.tar.x"), from_memory = open_container(whole);
    for (Opened* opened : {&from_file, &from_memory}) {
      ASSERT_TRUE(opened->container) << static_cast<int>(opened->error);
      Container& archive = *opened->container;
      EXPECT_EQ(names_of(archive), (std::vector<std::string>{"N.SC8", "M.SC5"}));
      EXPECT_EQ(archive.read(1).bytes, read("noise/M.SC5"));
      EXPECT_EQ(archive.read(0).bytes, read("noise/N.SC8"));
    }
  }
  // What no archive reader lists is no container, however it is packed.
  write("text", content(200000, 3));
  for (const char* pack : {"gzip", "bzip2", "xz"}) {
    SCOPED_TRACE(pack);
    sh(std::string(pack) + " -c text > text.x");
    EXPECT_EQ(open("text.x").error, ContainerError::not_a_container);
    EXPECT_EQ(open_container(read("text.x")).error, ContainerError::not_a_container);
  }
}

// Level-0 headers as MSX and DOS archivers wrote them, stored: names in Shift-JIS, '\' between
// directories.
std::uint16_t crc16(const Bytes& data) {
  std::uint16_t crc = 0;
  for (const std::uint8_t b : data) {
    crc ^= b;
    // The CRC runs low bit first, from a start value of 0 and with no final inversion. The single
    // byte 0x01 gives 0xC0C1.
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}
// Builds one entry from the method name onwards; the two bytes that come before it, size and
// checksum, depend on the rest and are put in front at the end.
Bytes lh0_entry(const std::string& name, const Bytes& data) {
  Bytes h = {'-', 'l', 'h', '0', '-'};
  auto le32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // The packed size and then the original size, equal because -lh0- stores the data unpacked.
  le32(static_cast<std::uint32_t>(data.size()));
  le32(static_cast<std::uint32_t>(data.size()));
  le32(0);
  h.push_back(0x20);  // attribute
  h.push_back(0);     // header level
  h.push_back(static_cast<std::uint8_t>(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  const std::uint16_t crc = crc16(data);
  h.push_back(static_cast<std::uint8_t>(crc));
  h.push_back(static_cast<std::uint8_t>(crc >> 8));
  std::uint8_t sum = 0;
  for (const std::uint8_t b : h) sum = static_cast<std::uint8_t>(sum + b);
  // The size is a single byte and counts what follows these two bytes: 22 bytes plus the name, so
  // 31 for PLAIN.SC8. A name must therefore stay within 233 bytes.
  Bytes out = {static_cast<std::uint8_t>(h.size()), sum};
  out.insert(out.end(), h.begin(), h.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// An old tar has no magic: its header's checksum tells it; bytes of no archive load nothing.
TEST_F(Archive, OnlyWhatMayBeAnArchiveLoadsTheReader) {
  make_files();
  sh("tar --format=v7 -C pics -cf v7.tar B.SC5");
  EXPECT_TRUE(may_be_archive(read("v7.tar")));
  // Far shorter than the 512 bytes of a tar header, so there is no checksum to find in it.
  Bytes palette(32, 0x11);
  EXPECT_FALSE(may_be_archive(palette));
  EXPECT_FALSE(may_be_archive(content(8192, 7)));
  // Zero blocks are what a tar ends with, but they hold no header and so do not count as an
  // archive.
  EXPECT_FALSE(may_be_archive(Bytes(512, 0)));
}

TEST_F(Archive, ShiftJisNamesKeepTheirBytes) {
  const std::string so = "\x83\x5C";  // its second byte is '\'
  // The second name holds the byte 0x5C twice, first as a separator and then as the second half of
  // a character. Just the first may turn into '/', which a replacement byte by byte would get
  // wrong.
  const std::string names[] = {so + ".SC5", "\x8A\xBF\x8E\x9A\\" + so + "FT.SC7", "PLAIN.SC8"};
  Bytes lzh;
  for (std::size_t i = 0; i < 3; ++i) {
    const Bytes entry = lh0_entry(names[i], content(100 + i, static_cast<std::uint8_t>(i)));
    lzh.insert(lzh.end(), entry.begin(), entry.end());
  }
  // A zero where the next header's size would stand ends the archive.
  lzh.push_back(0);
  const Opened opened = open_container(lzh);
  ASSERT_TRUE(opened.container) << static_cast<int>(opened.error);
  EXPECT_EQ(
      names_of(*opened.container),
      (std::vector<std::string>{so + ".SC5", "\x8A\xBF\x8E\x9A/" + so + "FT.SC7", "PLAIN.SC8"}));
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(opened.container->read(i).bytes, content(100 + i, static_cast<std::uint8_t>(i)));
}

TEST_F(Archive, EncryptedEntriesAreReportedAndTheOthersRead) {
  make_files();
  // Two runs on the same archive, because the password applies to a whole run: the first adds
  // B.SC5 encrypted, the second adds A.SC7 plain.
  sh("cd pics && zip -q -P secret ../p.zip B.SC5 && zip -q ../p.zip A.SC7");
  const Opened opened = open("p.zip");
  ASSERT_TRUE(opened.container);
  Container& zip = *opened.container;
  EXPECT_TRUE(zip.entries()[index_of(zip, "B.SC5")].encrypted);
  EXPECT_EQ(zip.read(index_of(zip, "B.SC5")).error, ContainerError::entry_encrypted);
  // Read after the refused entry, which shows that the refusal leaves the container usable.
  const EntryData plain = zip.read(index_of(zip, "A.SC7"));
  EXPECT_EQ(plain.error, ContainerError::none);
  EXPECT_EQ(plain.bytes, read("pics/A.SC7"));
}

TEST_F(Archive, EncryptedSevenZipArchivesSayWhatTheyAre) {
  make_files();
  // By default 7-Zip encrypts the contents and leaves the names readable. With -mhe=on the header
  // is encrypted too, so the second archive opens with an empty list and the reason in
  // listing_error.
  sh("cd pics && 7zz a -bd -psecret ../data.7z B.SC5 A.SC7 && "
     "7zz a -bd -psecret -mhe=on ../names.7z B.SC5");
  const Opened data = open("data.7z");
  ASSERT_TRUE(data.container);
  ASSERT_EQ(data.container->entries().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(data.container->entries()[i].encrypted);
    EXPECT_EQ(data.container->read(i).error, ContainerError::entry_encrypted);
  }
  const Opened names = open("names.7z");
  ASSERT_TRUE(names.container);
  EXPECT_TRUE(names.container->entries().empty());
  EXPECT_EQ(names.container->listing_error(), ContainerError::entry_encrypted);
}

// Names are only names: nothing is made from them, and they are not tidied into others.
TEST_F(Archive, NamesWithDotDotStayNames) {
  make_files();
  // Without -P tar would strip the leading ../ from the name while packing, and the test would
  // have nothing to look at.
  sh("cd pics/SUB && tar -cPf ../../up.tar ../A.SC7 C.SC8");
  const Opened opened = open("up.tar");
  ASSERT_TRUE(opened.container);
  EXPECT_EQ(names_of(*opened.container), (std::vector<std::string>{"../A.SC7", "C.SC8"}));
  EXPECT_EQ(opened.container->read(0).bytes, read("pics/A.SC7"));
  // Of the two names just C.SC8 has no directory part; ../A.SC7 must not be counted in the top
  // directory.
  EXPECT_EQ(entries_in(*opened.container, "").size(), 1u);
}

TEST_F(Archive, EntriesLargerThanAnyPictureAreNotRead) {
  make_files();
  write("pics/BIG.SC5", content(kPictureEntryLimit + 1, 5));
  sh("cd pics && zip -q ../p.zip BIG.SC5 A.SC7");
  const Opened opened = open("p.zip");
  ASSERT_TRUE(opened.container);
  EXPECT_EQ(opened.container->entries()[0].size, kPictureEntryLimit + 1);
  const EntryData big = opened.container->read(0);
  EXPECT_EQ(big.error, ContainerError::entry_too_large);
  EXPECT_TRUE(big.bytes.empty());
  // The same entry is read whole under a limit raised by one byte, so the refusal above came from
  // the limit and not from the data.
  EXPECT_EQ(opened.container->read(0, kPictureEntryLimit + 1).bytes.size(), kPictureEntryLimit + 1);
  EXPECT_EQ(opened.container->read(1).bytes, read("pics/A.SC7"));
}

// The sizes set to `says` in every header of a zip.
void say_zip_sizes(Bytes& zip, std::uint32_t says) {
  const std::uint8_t local[] = {'P', 'K', 3, 4}, central[] = {'P', 'K', 1, 2};
  for (const auto& [signature, uncompressed_at] :
       {std::pair{local, std::size_t{22}}, std::pair{central, std::size_t{24}}}) {
    for (std::size_t at = 0; at + 4 <= zip.size(); ++at)
      if (std::memcmp(&zip[at], signature, 4) == 0)
        for (std::size_t i = 0; i < 4; ++i)
          zip[at + uncompressed_at + i] = static_cast<std::uint8_t>(says >> (8 * i));
  }
}

// The original size set to `says` in the level-0 header of a stored LHA entry, its sum made
// good: the data and its CRC still hold.
void say_lha_size(Bytes& lzh, std::uint32_t says) {
  for (std::size_t i = 0; i < 4; ++i) lzh[11 + i] = static_cast<std::uint8_t>(says >> (8 * i));
  std::uint8_t sum = 0;
  for (std::size_t i = 2; i < 2u + lzh[0]; ++i) sum = static_cast<std::uint8_t>(sum + lzh[i]);
  lzh[1] = sum;
}

// Data longer or shorter than its header says: cut at the bound, or found short, and never taken
// for the entry.
TEST_F(Archive, AnEntryThatLiesAboutItsSizeIsNeverTakenWhole) {
  struct Case {
    const char* what;
    std::size_t holds;
    std::uint32_t says;
    const char* archive;
    std::function<void(Bytes&, std::uint32_t)> lie;
  };
  const Case cases[] = {
      {"a megabyte deflated, saying 100 bytes", 1048576, 100, "zip -q lie.zip Z.SC5",
       say_zip_sizes},
      {"1000 bytes stored, saying 2000", 1000, 2000, "lha az0q lie.lzh Z.SC5", say_lha_size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sh("rm -f lie.* && head -c " + std::to_string(c.holds) + " /dev/urandom > Z.SC5 && " +
       c.archive + " && mv lie.* lie");
    Bytes archive = read("lie");
    c.lie(archive, c.says);
    const Opened opened = open_container(archive);
    ASSERT_TRUE(opened.container);
    ASSERT_EQ(opened.container->entries().size(), 1u);
    EXPECT_EQ(opened.container->entries()[0].size, c.says);
    const EntryData data = opened.container->read(0);
    EXPECT_LE(data.bytes.size(), std::min<std::size_t>(c.holds, c.says));
    EXPECT_EQ(data.error, ContainerError::entry_size_wrong);
  }
}

// Both of a stored entry's sizes in the zip say 4000 bytes; its data holds 5000. It is cut to
// the size it declares and said to be wrong, and the entry after it still reads.
TEST_F(Archive, AnEntryLongerThanItDeclaresIsCutToItsSize) {
  make_files();
  const Bytes data = content(5000, 7);
  write("pics/Z.SC5", data);
  sh("cd pics && zip -q -0 ../z.zip Z.SC5 A.SC7");
  Bytes zip = read("z.zip");
  const std::uint8_t local[] = {'P', 'K', 3, 4}, central[] = {'P', 'K', 1, 2};
  const std::uint8_t size[] = {4000 & 0xFF, 4000 >> 8, 0, 0};
  bool first_local = true, first_central = true;
  for (std::size_t at = 0; at + 4 <= zip.size(); ++at) {
    if (std::memcmp(&zip[at], local, 4) == 0 && std::exchange(first_local, false))
      std::memcpy(&zip[at + 22], size, 4);
    if (std::memcmp(&zip[at], central, 4) == 0 && std::exchange(first_central, false))
      std::memcpy(&zip[at + 24], size, 4);
  }
  const Opened opened = open_container(zip);
  ASSERT_TRUE(opened.container);
  Container& archive = *opened.container;
  ASSERT_EQ(names_of(archive), (std::vector<std::string>{"Z.SC5", "A.SC7"}));
  EXPECT_EQ(archive.entries()[0].size, 4000u);
  const EntryData cut = archive.read(0);
  EXPECT_EQ(cut.error, ContainerError::entry_size_wrong);
  EXPECT_EQ(cut.bytes, Bytes(data.begin(), data.begin() + 4000));
  EXPECT_EQ(archive.read(1).bytes, read("pics/A.SC7"));
}

// A gigabyte of zeros in a megabyte: listed with its size, never unpacked.
TEST_F(Archive, AGigabyteEntryIsListedAndNeverRead) {
  make_files();
  // truncate makes a sparse file, so the gigabyte need not be written to disk. HUGE.SC5 is packed
  // between the two small files, so reading B.SC5 below means getting past it.
  sh("truncate -s 1G pics/HUGE.SC5 && cd pics && zip -q -1 ../bomb.zip A.SC7 HUGE.SC5 B.SC5");
  const Opened opened = open("bomb.zip");
  ASSERT_TRUE(opened.container);
  Container& zip = *opened.container;
  EXPECT_EQ(zip.listing_error(), ContainerError::none);
  EXPECT_EQ(zip.entries()[index_of(zip, "HUGE.SC5")].size, 1ull << 30);
  EXPECT_EQ(zip.read(index_of(zip, "HUGE.SC5")).error, ContainerError::entry_too_large);
  // The larger limit meant for inner containers does not let the entry through either.
  EXPECT_EQ(zip.read(index_of(zip, "HUGE.SC5"), kInnerContainerLimit).error,
            ContainerError::entry_too_large);
  EXPECT_EQ(zip.read(index_of(zip, "B.SC5")).bytes, read("pics/B.SC5"));
}

// Through a packed stream every byte passed over is unpacked: the walk ends at the budget.
TEST_F(Archive, APackedStreamBeyondTheBudgetEndsTheListing) {
  make_files();
  sh("truncate -s 80M pics/ZEROS && tar -C pics -czf bomb.tgz A.SC7 ZEROS B.SC5");
  const Opened opened = open("bomb.tgz");
  ASSERT_TRUE(opened.container);
  EXPECT_EQ(opened.container->listing_error(), ContainerError::archive_too_large);
  // ZEROS is listed because its header comes before its data. B.SC5 lies behind the 80 megabytes
  // that would have to be unpacked to reach it, so it is missing.
  EXPECT_EQ(names_of(*opened.container), (std::vector<std::string>{"A.SC7", "ZEROS"}));
  EXPECT_EQ(opened.container->read(0).bytes, read("pics/A.SC7"));
}

// Pictures are bounded one by one: a collection unpacking to more than the budget lists and
// reads whole, in order and again from the start.
TEST_F(Archive, ACollectionOfPicturesBeyondTheBudgetIsReadWhole) {
  constexpr std::size_t kPictures = 1300, kSize = 54279;
  // 1300 times 54279 is 70562700 bytes. Should the budget be raised past that, the build fails
  // here instead of the test passing without testing anything.
  static_assert(kPictures * kSize > kArchiveByteBudget);
  char name[16];
  for (std::size_t i = 0; i < kPictures; ++i) {
    std::snprintf(name, sizeof name, "P%04zu.SC8", i);
    write(std::string("many/") + name, content(kSize, static_cast<std::uint8_t>(i)));
  }
  sh("tar -C many -czf many.tgz .");
  const Opened opened = open("many.tgz");
  ASSERT_TRUE(opened.container);
  Container& tgz = *opened.container;
  EXPECT_EQ(tgz.listing_error(), ContainerError::none);
  std::vector<std::size_t> pictures;
  // Packing "." may add an entry for the directory itself, so positions in the listing are not
  // picture numbers.
  for (std::size_t i = 0; i < tgz.entries().size(); ++i)
    if (!tgz.entries()[i].directory) pictures.push_back(i);
  ASSERT_EQ(pictures.size(), kPictures);
  for (int pass = 0; pass < 2; ++pass)  // the second from the archive's start
    for (const std::size_t i : pictures) {
      const EntryData data = tgz.read(i);
      ASSERT_EQ(data.error, ContainerError::none) << tgz.entries()[i].name;
      // tar stores the files in the order the directory gives them, so the number is taken from
      // the name. P0300.SC8 gives 300, which the cast turns into 44, just as it did when the file
      // was written.
      const auto seed = static_cast<std::uint8_t>(std::stoul(tgz.entries()[i].name.substr(1)));
      ASSERT_EQ(data.bytes, content(kSize, seed)) << tgz.entries()[i].name;
    }
}

// A ustar header of our own: a file of `size` bytes, or a GNU long name ('L') of that many.
void put_tar_header(std::uint8_t* h, const char* name, std::size_t size, char type = '0') {
  std::snprintf(reinterpret_cast<char*>(h), 100, "%s", name);
  std::memcpy(h + 100, "0000644", 8);
  std::memcpy(h + 108, "0000000", 8);
  std::memcpy(h + 116, "0000000", 8);
  std::snprintf(reinterpret_cast<char*>(h + 124), 12, "%011zo", size);
  std::memcpy(h + 136, "00000000000", 12);
  h[156] = static_cast<std::uint8_t>(type);
  std::memcpy(h + 257, "ustar\00000", 8);
  unsigned sum = 8 * ' ';
  for (int j = 0; j < 512; ++j)
    if (j < 148 || j >= 156) sum += h[j];
  std::snprintf(reinterpret_cast<char*>(h + 148), 8, "%06o", sum);
}

// Empty files: one more than a listing holds.
Bytes tar_of_empty_files(std::size_t count) {
  Bytes tar(count * 512 + 1024, 0);
  char name[16];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "F%zu.SC5", i);
    put_tar_header(&tar[i * 512], name, 0);
  }
  return tar;
}

TEST(ArchiveBounds, AListingEndsAtItsLimitOfEntries) {
  const Opened opened = open_container(tar_of_empty_files(kMaxEntries + 1));
  ASSERT_TRUE(opened.container);
  EXPECT_EQ(opened.container->listing_error(), ContainerError::too_many_entries);
  EXPECT_EQ(opened.container->entries().size(), kMaxEntries);
  // Numbering starts at 0, so the last entry kept is number kMaxEntries - 1. The name is written
  // out and must change with the limit.
  EXPECT_EQ(opened.container->entries().back().name, "F99999.SC5");
}

// Names of 60,000 bytes each in a few kilobytes: the listing keeps 16 MiB of them.
TEST_F(Archive, AListingEndsAtItsBudgetOfNames) {
  constexpr std::size_t kName = 60000, kNameBudget = 16 * 1024 * 1024;
  Bytes member(512 + (kName + 1 + 511) / 512 * 512 + 512, 0);
  put_tar_header(member.data(), "././@LongLink", kName + 1, 'L');
  std::fill_n(member.begin() + 512, kName, 'n');
  put_tar_header(&member[member.size() - 512], "n", 0);
  const Opened opened = open_container(repeated_gzip(member, 300));
  ASSERT_TRUE(opened.container);
  EXPECT_EQ(opened.container->listing_error(), ContainerError::too_many_entries);
  ASSERT_EQ(opened.container->entries().size(), kNameBudget / kName + 1);
  EXPECT_EQ(opened.container->entries().back().name, std::string(kName, 'n'));
}

// Entries each within a picture's bound, 2 GiB of them from 3 MB: the walk ends at its limit.
TEST_F(Archive, AWalkEndsAtItsLimitOfBytes) {
  constexpr std::size_t kEntries = kArchiveWalkLimit / kPictureEntryLimit;
  Bytes member(512 + kPictureEntryLimit, 0);
  put_tar_header(member.data(), "P.SC8", kPictureEntryLimit);
  const Opened opened = open_container(repeated_gzip(member, kEntries + 10));
  ASSERT_TRUE(opened.container);
  EXPECT_EQ(opened.container->listing_error(), ContainerError::archive_too_large);
  EXPECT_EQ(opened.container->entries().size(), kEntries + 1);
  EXPECT_EQ(opened.container->read(0).bytes, Bytes(kPictureEntryLimit, 0));
}

TEST_F(Archive, ContainersInsideContainersToABound) {
  make_files();
  // Packs A.SC7 into a disk image, the image into inner.zip and that into outer.zip. Each layer
  // holds a single entry, so index 0 leads down through all of them.
  sh("export MTOOLS_SKIP_CHECK=1; mformat -C -f 720 -i pics/DISK.DSK :: && "
     "mcopy -i pics/DISK.DSK pics/A.SC7 :: && cd pics && zip -q ../inner.zip DISK.DSK && "
     "cd .. && zip -q outer.zip inner.zip");
  const Opened outer = open("outer.zip");
  ASSERT_TRUE(outer.container);
  const Opened inner = open_inner_container(*outer.container, 0, 1);
  ASSERT_TRUE(inner.container) << static_cast<int>(inner.error);
  const Opened disk = open_inner_container(*inner.container, 0, 2);
  ASSERT_TRUE(disk.container) << static_cast<int>(disk.error);
  EXPECT_EQ(names_of(*disk.container), std::vector<std::string>{"A.SC7"});
  EXPECT_EQ(disk.container->read(0).bytes, read("pics/A.SC7"));
  // The entry that has just opened at depth 2 is refused at kMaxNesting, so the depth alone
  // decides.
  EXPECT_EQ(open_inner_container(*inner.container, 0, kMaxNesting).error,
            ContainerError::nesting_too_deep);
  // A.SC7 is a picture: depth 3 is still allowed, and the error speaks of the content.
  EXPECT_EQ(open_inner_container(*disk.container, 0, 3).error, ContainerError::not_a_container);
}

TEST_F(Archive, DamagedArchivesKeepWhatWasListed) {
  make_files();
  sh("tar -C pics -cf p.tar B.SC5 A.SC7 SUB/C.SC8");
  Bytes tar = read("p.tar");
  // 30612 bytes keep B.SC5's header and all of its data, so it stays listed although the archive
  // breaks off after it.
  tar.resize(512 + 30000 + 100);  // inside A.SC7's header
  const Opened opened = open_container(tar);
  ASSERT_TRUE(opened.container);
  EXPECT_EQ(opened.container->listing_error(), ContainerError::archive_damaged);
  EXPECT_EQ(names_of(*opened.container), std::vector<std::string>{"B.SC5"});
  sh("cd pics && zip -q ../p.zip B.SC5 A.SC7");
  const Bytes zip = read("p.zip");
  // A zip's directory and end record come last, so even the cut of one byte damages them. Opening
  // may fail or succeed; if it succeeds, the entries must still keep to the size limit.
  for (const std::size_t cut :
       {std::size_t{0}, std::size_t{100}, zip.size() / 2,
        zip.size() - 1}) {  // whatever is left, no crash and no read past a bound
    const Opened part = open_container(Bytes(zip.begin(), zip.begin() + cut));
    if (!part.container) continue;
    for (std::size_t i = 0; i < part.container->entries().size(); ++i)
      EXPECT_LE(part.container->read(i).bytes.size(), kPictureEntryLimit);
  }
}

}  // namespace
}  // namespace zelv::containers::testing

#include <string>

#include "container_fixtures.hpp"
#include "containers/container.hpp"
#include "lha_fixtures.hpp"

namespace zelv::containers::testing {
namespace {

using namespace lha;

class Lha : public Workdir {};

// jlha writes -lh0-, -lh5-, -lh6- and -lh7- with headers of each level: every one lists in the
// archive's order with its stored names and reads back, in any order.
TEST_F(Lha, EveryMethodAndHeaderLevelTheArchiverWritesReads) {
  write("pics/B.SC5", noise(30000, 1));
  write("pics/A.SC7", content(500, 2));
  write("pics/SUB/C.SC8", content(54279, 3));
  for (const char* method : {"z", "o5", "o6", "o7"}) {
    for (const char* level : {"0", "1", "2"}) {
      const std::string name = std::string("p") + method + level + ".lzh";
      SCOPED_TRACE(name);
      sh(std::string("cd pics && jlha a") + level + method + " ../" + name +
         " B.SC5 A.SC7 SUB/C.SC8");
      sh("lhasa t " + name);  // the library's own tool finds the archive whole
      const Opened opened = open_container_file(path(name));
      ASSERT_TRUE(opened.container) << static_cast<int>(opened.error);
      Container& c = *opened.container;
      EXPECT_EQ(c.listing_error(), ContainerError::none);
      std::vector<std::string> files;
      for (const Entry& e : c.entries())
        if (!e.directory) files.push_back(e.name);
      EXPECT_EQ(files, (std::vector<std::string>{"B.SC5", "A.SC7", "SUB/C.SC8"}));
      for (const char* file : {"SUB/C.SC8", "A.SC7", "B.SC5"}) {
        const EntryData data = c.read(index_of(c, file));
        EXPECT_EQ(data.error, ContainerError::none) << file;
        EXPECT_EQ(data.bytes, read(std::string("pics/") + file)) << file;
      }
    }
  }
}

// Stored entries of LHarc and PMarc in headers of levels 0, 1 and 2, built here as the DOS
// archivers lay them out (no tool on this system writes PMarc): names as stored, Shift-JIS
// whose second byte is '\' included, after a self-extractor's bytes or not.
TEST(LhaHeaders, StoredEntriesOfEveryLevelAndArchiverRead) {
  const std::string sjis = "\x95\x5C.SC5";  // a kanji whose second byte is '\'
  for (const char* method : {"-lh0-", "-pm0-"}) {
    for (int level = 0; level < 3; ++level) {
      for (const std::string& lead_in : {std::string(), std::string(3000, 'X')}) {
        SCOPED_TRACE(std::string(method) + " level " + std::to_string(level) +
                     (lead_in.empty() ? "" : " after a self-extractor"));
        const Bytes a = content(30000, 1), b = content(700, 2), k = content(10, 3);
        const Opened opened =
            open_container(archive_of({{method, level, "", "A.SC5", a},
                                       {method, level, "SUB", "B.SC7", b},
                                       {method, level, "DIR\\" + std::string("\x83\x5C"), sjis, k}},
                                      lead_in));
        ASSERT_TRUE(opened.container) << static_cast<int>(opened.error);
        Container& c = *opened.container;
        EXPECT_EQ(c.listing_error(), ContainerError::none);
        EXPECT_EQ(names_of(c),
                  (std::vector<std::string>{"A.SC5", "SUB/B.SC7", "DIR/\x83\x5C/" + sjis}));
        EXPECT_EQ(c.read(2).bytes, k);
        EXPECT_EQ(c.read(1).bytes, b);
        EXPECT_EQ(c.read(0).bytes, a);
        EXPECT_EQ(c.read(0).error, ContainerError::none);
        EXPECT_EQ(c.read(0, 1000).error, ContainerError::entry_too_large);
      }
    }
  }
}

// A method no library decodes is named as such, a wrong CRC as damage; the entries beside them
// read, and an archive cut inside a header keeps what came before it.
TEST(LhaHeaders, UnknownMethodsAndDamageAreNamedAndTheRestReads) {
  const Bytes a = content(3000, 1), b = content(700, 2);
  const Bytes archive = archive_of({{"-lh0-", 0, "", "A.SC5", a},
                                    {"-lhz-", 2, "", "NEW.SC5", b},
                                    {"-pm0-", 1, "", "CRC.SC5", b, true},
                                    {"-pm0-", 2, "", "B.SC5", b}});
  const Opened opened = open_container(archive);
  ASSERT_TRUE(opened.container);
  Container& c = *opened.container;
  EXPECT_EQ(names_of(c), (std::vector<std::string>{"A.SC5", "NEW.SC5", "CRC.SC5", "B.SC5"}));
  EXPECT_EQ(c.read(1).error, ContainerError::method_not_supported);
  EXPECT_EQ(c.read(2).error, ContainerError::archive_damaged);
  EXPECT_EQ(c.read(3).bytes, b);
  EXPECT_EQ(c.read(0).bytes, a);
  const Bytes cut(archive.begin(), archive.begin() + 3000 + 40);
  const Opened part = open_container(cut);
  ASSERT_TRUE(part.container);
  EXPECT_EQ(part.container->listing_error(), ContainerError::archive_damaged);
  EXPECT_EQ(names_of(*part.container), std::vector<std::string>{"A.SC5"});
}

}  // namespace
}  // namespace zelv::containers::testing

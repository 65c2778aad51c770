#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "container_fixtures.hpp"
#include "containers/container.hpp"

namespace zelv::containers::testing {
namespace {

// Entries stored in no name order, asked for in name order, backwards and at random: what is
// unpacked once and kept must be what a read from the archive's start gives.
class EntryOrder : public Workdir {
 protected:
  static constexpr std::size_t kCount = 40;

  // P00..P39 of distinct contents and sizes, given to the archivers shuffled.
  std::string make_files() {
    std::vector<std::string> names;
    char name[16];
    for (std::size_t i = 0; i < kCount; ++i) {
      std::snprintf(name, sizeof name, "P%02zu.SC5", i);
      write(std::string("pics/") + name, content(1000 + i * 700, static_cast<std::uint8_t>(i)));
      names.emplace_back(name);
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    std::string list;
    for (const auto& n : names) list += " " + n;
    return list;
  }

  static std::vector<std::size_t> orders_of_reading(const Container& c, int which) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < c.entries().size(); ++i)
      if (!c.entries()[i].directory) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return c.entries()[a].name < c.entries()[b].name;
    });
    if (which == 1) std::reverse(order.begin(), order.end());
    if (which == 2) std::shuffle(order.begin(), order.end(), std::mt19937(11));
    return order;
  }

  void expect_every_order(const std::string& archive) const {
    SCOPED_TRACE(archive);
    const Opened opened = open_container_file(path(archive));
    ASSERT_TRUE(opened.container) << static_cast<int>(opened.error);
    Container& c = *opened.container;
    ASSERT_EQ(c.entries().size(), kCount);
    for (int which = 0; which < 3; ++which) {
      for (const std::size_t i : orders_of_reading(c, which)) {
        const std::string& name = c.entries()[i].name;
        const EntryData data = c.read(i);
        ASSERT_EQ(data.error, ContainerError::none) << name;
        ASSERT_EQ(data.bytes, read("pics/" + name)) << name;
        // A smaller bound on an entry kept whole refuses it as a read from the archive does.
        EXPECT_EQ(c.read(i, 999).error, ContainerError::entry_too_large) << name;
      }
    }
  }
};

TEST_F(EntryOrder, EveryFormatReadsEveryEntryInAnyOrder) {
  const std::string files = make_files();
  sh("cd pics && tar cf ../p.tar" + files);
  sh("gzip -k -1 p.tar && bzip2 -k p.tar && xz -k -1 p.tar");
  sh("cd pics && zip -q ../p.zip" + files);
  sh("cd pics && jlha a ../p.lzh" + files);
  sh("cd pics && 7zz a -bd ../p.7z" + files);  // one solid block
  for (const char* archive :
       {"p.tar", "p.tar.gz", "p.tar.bz2", "p.tar.xz", "p.zip", "p.lzh", "p.7z"})
    expect_every_order(archive);
}

// Where nothing can be kept, the archive is read again from its start, as it always was.
TEST_F(EntryOrder, AnArchiveIsReadAgainWhereNothingCanBeKept) {
  const std::string files = make_files();
  sh("cd pics && tar czf ../p.tgz" + files + " && zip -q ../p.zip" + files);
  const char* previous = std::getenv("TMPDIR");
  const std::string saved = previous ? previous : "";
  ::setenv("TMPDIR", path("no such directory").c_str(), 1);
  expect_every_order("p.tgz");
  expect_every_order("p.zip");
  if (previous)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

// A damaged stream kept as it broke off: the same bytes and error at every read.
TEST_F(EntryOrder, AnEntryCutByDamageIsKeptAsItBrokeOff) {
  write("pics/A.SC5", content(30000, 1));
  write("pics/B.SC5", noise(600000, 2));
  sh("cd pics && tar cf ../p.tar B.SC5 A.SC5 && gzip -1 ../p.tar");
  Bytes cut = read("p.tar.gz");
  ASSERT_GT(cut.size(), 200000u);
  cut.erase(cut.end() - 100000, cut.end());
  const Opened opened = open_container(cut);
  ASSERT_TRUE(opened.container) << static_cast<int>(opened.error);
  Container& c = *opened.container;
  ASSERT_EQ(names_of(c), std::vector<std::string>{"B.SC5"});
  const EntryData first = c.read(0, kInnerContainerLimit);
  EXPECT_EQ(first.error, ContainerError::archive_damaged);
  EXPECT_LT(first.bytes.size(), 600000u);
  EXPECT_TRUE(std::equal(first.bytes.begin(), first.bytes.end(), read("pics/B.SC5").begin()));
  const EntryData again = c.read(0, kInnerContainerLimit);
  EXPECT_EQ(again.error, first.error);
  EXPECT_EQ(again.bytes, first.bytes);
}

// Names and the directories they imply are found by the index, as a scan found them.
TEST_F(EntryOrder, NamesAndImpliedDirectoriesAreIndexed) {
  write("t/A/B/C.SC5", content(10, 1));
  write("t/A/D.SC5", content(10, 2));
  write("t/E", content(10, 3));
  write("t/E2/F.SC5", content(10, 4));
  write("t/G/H.SC5", content(10, 5));
  // G is an entry of its own, A and A/B only implied; E is a file.
  sh("cd t && tar cf ../t.tar --no-recursion A/B/C.SC5 E E2/F.SC5 A/D.SC5 G G/H.SC5");
  const Opened opened = open_container_file(path("t.tar"));
  ASSERT_TRUE(opened.container);
  const Container& c = *opened.container;
  EXPECT_EQ(c.find("A/D.SC5"), index_of(c, "A/D.SC5"));
  EXPECT_EQ(c.find("G"), index_of(c, "G"));
  EXPECT_EQ(c.find("A"), std::nullopt);
  EXPECT_EQ(c.find("A/"), std::nullopt);
  std::vector<std::string> implied;
  EXPECT_EQ(entries_in(c, "", &implied),
            (std::vector<std::size_t>{index_of(c, "E"), index_of(c, "G")}));
  EXPECT_EQ(implied, (std::vector<std::string>{"A", "E2"}));
  EXPECT_EQ(entries_in(c, "A", &implied), std::vector<std::size_t>{index_of(c, "A/D.SC5")});
  EXPECT_EQ(implied, std::vector<std::string>{"B"});
  EXPECT_EQ(entries_in(c, "G", &implied), std::vector<std::size_t>{index_of(c, "G/H.SC5")});
  EXPECT_TRUE(implied.empty());
  EXPECT_TRUE(entries_in(c, "E", &implied).empty());
  EXPECT_TRUE(entries_in(c, "A/B/C.SC5", &implied).empty());
}

}  // namespace
}  // namespace zelv::containers::testing

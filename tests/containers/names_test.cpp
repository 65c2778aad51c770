#include <string>

#include "container_fixtures.hpp"
#include "containers/container.hpp"

namespace zelv::containers::testing {
namespace {

class Names : public Workdir {};

// `tar -r` leaves a name twice: the later entry is the file extraction leaves, the earlier is
// passed over and that is said; a directory named twice is no such thing.
TEST_F(Names, ARepeatedNameIsTheLaterEntry) {
  write("v1/SUB/A.SC5", content(3000, 1));
  write("v1/B.SC5", content(10, 2));
  write("v2/SUB/A.SC5", content(5000, 3));
  sh("tar -C v1 -cf p.tar SUB SUB/A.SC5 B.SC5 && tar -C v2 -rf p.tar SUB SUB/A.SC5");
  const Opened opened = open_container_file(path("p.tar"));
  ASSERT_TRUE(opened.container);
  const Container& c = *opened.container;
  EXPECT_EQ(c.listing_error(), ContainerError::name_repeated);
  const auto found = c.find("SUB/A.SC5");
  ASSERT_TRUE(found);
  EXPECT_EQ(entries_in(c, "SUB"), std::vector<std::size_t>{*found});
  EXPECT_EQ(opened.container->read(*found).bytes, content(5000, 3));
  EXPECT_EQ(entries_in(c, "").size(), 2u);  // SUB once, B.SC5

  sh("tar -C v1 -cf dirs.tar SUB B.SC5 && tar -C v1 --no-recursion -rf dirs.tar SUB");
  const Opened dirs = open_container_file(path("dirs.tar"));
  ASSERT_TRUE(dirs.container);
  EXPECT_EQ(dirs.container->listing_error(), ContainerError::none);
}

// An emulator's packed disk image is a disk, whatever packs it, however small it packs; a
// packed picture is still none.
TEST_F(Names, APackedDiskImageIsADisk) {
  write("A.SC5", content(10000, 1));
  sh("export MTOOLS_SKIP_CHECK=1; mformat -C -f 720 -i disk.dsk :: && mcopy -i disk.dsk A.SC5 :: "
     "&& mformat -C -f 720 -i empty.dsk :: && gzip -k disk.dsk && bzip2 -k disk.dsk && "
     "xz -k disk.dsk && gzip -k empty.dsk && gzip -k A.SC5");
  EXPECT_LT(read("empty.dsk.gz").size(), kDetectBytes);
  for (const char* name : {"disk.dsk.gz", "disk.dsk.bz2", "disk.dsk.xz"}) {
    SCOPED_TRACE(name);
    const Opened file = open_container_file(path(name));
    ASSERT_TRUE(file.container) << static_cast<int>(file.error);
    EXPECT_EQ(names_of(*file.container), std::vector<std::string>{"A.SC5"});
    EXPECT_EQ(file.container->read(0).bytes, content(10000, 1));
    const Opened memory = open_container(read(name));
    ASSERT_TRUE(memory.container);
    EXPECT_EQ(memory.container->read(0).bytes, content(10000, 1));
  }
  const Opened empty = open_container_file(path("empty.dsk.gz"));
  ASSERT_TRUE(empty.container);
  EXPECT_TRUE(empty.container->entries().empty());
  EXPECT_EQ(open_container_file(path("A.SC5.gz")).error, ContainerError::not_a_container);
}

}  // namespace
}  // namespace zelv::containers::testing

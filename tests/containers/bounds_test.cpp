#include <sys/resource.h>

#include <cstring>

#include "container_fixtures.hpp"
#include "containers/container.hpp"

namespace zelv::containers::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false;  // ASan reserves terabytes of shadow up front
#else
constexpr bool kAddressLimitWorks = true;
#endif

// In a child whose address space is 512 MB: listed with its claim named, every entry read
// within its bound.
bool read_in_small_space(const Bytes& image) {
  if (kAddressLimitWorks) {
    const rlimit limit{512u << 20, 512u << 20};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  const Opened opened = open_container(image);
  if (!opened.container || opened.container->listing_error() != ContainerError::truncated_image ||
      !opened.container->find("A.SC5"))
    return false;
  for (std::size_t i = 0; i < opened.container->entries().size(); ++i)
    if (opened.container->read(i).bytes.size() > kPictureEntryLimit) return false;
  return true;
}

class LyingDisk : public Workdir {
 protected:
  // mformat's 720 KB disk of one picture, its parameter block then made to claim more.
  Bytes make_disk() {
    write("A.SC5", content(10000, 1));
    sh("export MTOOLS_SKIP_CHECK=1; mformat -C -f 720 -i disk.dsk :: && "
       "mcopy -i disk.dsk A.SC5 ::");
    return read("disk.dsk");
  }
};

// A parameter block claiming four billion sectors sizes no table by the claim: the claim is
// named, the listing stands, and all of it fits in a small address space.
TEST_F(LyingDisk, AClaimBeyondTheImageIsNamedAndCostsWhatTheImageHolds) {
  const Bytes honest = make_disk();
  struct Claim {
    const char* what;
    std::uint8_t sectors_per_cluster;
  };
  for (const Claim claim :
       {Claim{"one sector a cluster", 1}, Claim{"two a cluster", 2}, Claim{"128 a cluster", 128}}) {
    SCOPED_TRACE(claim.what);
    Bytes image = honest;
    image[13] = claim.sectors_per_cluster;
    image[19] = image[20] = 0;  // the 16-bit count says: look at the 32-bit one
    std::memset(&image[32], 0xFF, 4);
    EXPECT_EXIT(std::exit(read_in_small_space(image) ? 0 : 1), ::testing::ExitedWithCode(0), "");
  }
  // The honest disk is read as it always was.
  const Opened opened = open_container(honest);
  ASSERT_TRUE(opened.container);
  EXPECT_EQ(opened.container->listing_error(), ContainerError::none);
  EXPECT_EQ(opened.container->read(*opened.container->find("A.SC5")).bytes, content(10000, 1));
}

}  // namespace
}  // namespace zelv::containers::testing

// Containers inside containers: what they bring together is bounded, the bound named, and the
// rest of the run goes on.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A ustar header of a regular file or a directory, its data after it in whole blocks.
void append_file(Bytes& tar, const std::string& name, const Bytes& data, char type = '0') {
  std::array<char, 512> h{};
  std::snprintf(h.data(), 100, "%s", name.c_str());
  std::snprintf(h.data() + 100, 8, "0000644");
  std::snprintf(h.data() + 108, 8, "0000000");
  std::snprintf(h.data() + 116, 8, "0000000");
  std::snprintf(h.data() + 124, 12, "%011o", static_cast<unsigned>(data.size()));
  std::snprintf(h.data() + 136, 12, "00000000000");
  h[156] = type;
  std::snprintf(h.data() + 257, 6, "ustar");
  h[263] = h[264] = '0';
  unsigned sum = 8 * ' ';
  for (std::size_t j = 0; j < h.size(); ++j)
    if (j < 148 || j >= 156) sum += static_cast<unsigned char>(h[j]);
  std::snprintf(h.data() + 148, 8, "%06o", sum);
  tar.insert(tar.end(), h.begin(), h.end());
  tar.insert(tar.end(), data.begin(), data.end());
  tar.insert(tar.end(), (512 - data.size() % 512) % 512, 0);
}

class Nested : public testing::InDirectory {
 protected:
  void sh(const std::string& command) const {
    const std::string line = "cd '" + dir_.string() + "' && (" + command + ") >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  }
};

// Three tar.gz of a picture and 60,000 directories each, in one tar: the first two bring
// 120,002 entries, past the bound, so the third is not opened (it is shown as the file it is),
// and a picture beside the tar is still shown.
TEST_F(Nested, WhatContainersInsideBringIsBoundedAndNamed) {
  const Bytes picture = samples::screen5_colour_bars();
  for (const char* inner : {"in1", "in2", "in3"}) {
    Bytes tar;
    append_file(tar, std::string(inner) + ".SC5", picture);
    char name[32];
    for (int i = 0; i < 60000; ++i) {
      std::snprintf(name, sizeof name, "D%05d/", i);
      append_file(tar, name, {}, '5');
    }
    tar.resize(tar.size() + 1024, 0);
    testing::write_file(dir_ / (std::string(inner) + ".tar"), tar);
    sh(std::string("gzip -1 ") + inner + ".tar");
  }
  sh("tar cf outer.tar in1.tar.gz in2.tar.gz in3.tar.gz && rm in?.tar.gz");
  testing::write_file(dir_ / "BARS.SC5", picture);
  const auto r = headless({"outer.tar", "BARS.SC5"});
  EXPECT_EQ(r.out,
            "outer.tar/in1.tar.gz/in1.SC5\nouter.tar/in2.tar.gz/in2.SC5\nouter.tar/in3.tar.gz\n" +
                testing::kUnsupported + "BARS.SC5\n");
  EXPECT_NE(r.err.find("zelv: outer.tar: containers inside it bring too many entries: the rest "
                       "is not listed\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.exit_code, 2);
}

}  // namespace
}  // namespace zelv

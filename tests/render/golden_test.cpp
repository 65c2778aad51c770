#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/checksum.hpp"
#include "support/viewer_screen.hpp"

namespace zelv::render {
namespace {

struct GoldenRow {
  std::string sample;
  std::string switches;
  std::string checksum;  // "-": not pinned yet
  int line = 0;
};

std::vector<GoldenRow> golden_rows() {
  std::ifstream in(ZELV_SOURCE_DIR "/tests/golden/screens.tsv");
  std::vector<GoldenRow> rows;
  std::string text;
  bool header = true;
  for (int line = 1; std::getline(in, text); ++line) {
    if (text.empty() || text[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::istringstream fields(text);
    GoldenRow row;
    std::getline(fields, row.sample, '\t');
    std::getline(fields, row.switches, '\t');
    std::getline(fields, row.checksum, '\t');
    row.line = line;
    rows.push_back(row);
  }
  return rows;
}

void PrintTo(const GoldenRow& row, std::ostream* os) {
  *os << row.sample << " /" << row.switches << " (screens.tsv line " << row.line << ")";
}

class Golden : public ::testing::TestWithParam<GoldenRow> {};

TEST_P(Golden, WholeScreen) {
  const GoldenRow& row = GetParam();
  const auto shown = testing::ShownSample::show(row.sample, row.switches);
  ASSERT_TRUE(shown) << "screens.tsv line " << row.line << ": no sample " << row.sample
                     << " or bad switches " << row.switches;
  const std::string actual = testing::screen_checksum(shown->screen());
  if (row.checksum == "-") {
    ADD_FAILURE() << "screens.tsv line " << row.line << " not pinned; actual:\n"
                  << row.sample << '\t' << row.switches << '\t' << actual;
    return;
  }
  EXPECT_EQ(actual, row.checksum) << "screens.tsv line " << row.line;
}

TEST(GoldenTable, HasRows) { EXPECT_FALSE(golden_rows().empty()); }

INSTANTIATE_TEST_SUITE_P(Screens, Golden, ::testing::ValuesIn(golden_rows()),
                         [](const ::testing::TestParamInfo<GoldenRow>& info) {
                           std::string name;
                           for (char c : info.param.sample + "_" + info.param.switches) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace zelv::render

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "output/png.hpp"
#include "support/checksum.hpp"
#include "support/run_binary.hpp"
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

std::string test_name_of(const GoldenRow& row) {
  std::string name;
  for (char c : row.sample + "_" + row.switches) {
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
}

// The screen that did not match, as a PNG of what the checksum covers (the index plane in its
// palette), in golden-actual/ of the test's working directory; its path, for the message.
std::string keep_actual_screen(const GoldenRow& row, const screen::ScreenModel& screen) {
  std::vector<Rgb8> palette;
  for (const screen::Rgb4& entry : screen.palette) palette.push_back(screen::output_colour(entry));
  output::PngEncoder encoder;
  const auto png =
      encoder.encode(screen.pixels, screen::kScreenWidth, screen::kScreenHeight, palette);
  const auto dir = std::filesystem::absolute("golden-actual");
  std::filesystem::create_directories(dir);
  const auto path = dir / (test_name_of(row) + ".png");
  testing::write_file(path, {png.begin(), png.end()});
  return path.string();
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
  if (actual != row.checksum) {
    ADD_FAILURE() << "screens.tsv line " << row.line << ": the screen's checksum is " << actual
                  << ", not " << row.checksum << "; the screen shown is "
                  << keep_actual_screen(row, shown->screen());
  }
}

TEST(GoldenTable, HasRows) { EXPECT_FALSE(golden_rows().empty()); }

INSTANTIATE_TEST_SUITE_P(Screens, Golden, ::testing::ValuesIn(golden_rows()),
                         [](const ::testing::TestParamInfo<GoldenRow>& info) {
                           return test_name_of(info.param);
                         });

}  // namespace
}  // namespace zelv::render

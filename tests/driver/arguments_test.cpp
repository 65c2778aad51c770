#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "driver/switches.hpp"

namespace zelv::driver {
namespace {

const PathExists kNothingExists = [](const std::string&) { return false; };

ParsedArguments parse(std::vector<std::string> args, const PathExists& exists = kNothingExists) {
  return parse_arguments(args, exists);
}

struct SettingsCase {
  std::vector<std::string> args;
  ViewSettings expected;
  bool wait_key;
};

class SwitchTable : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SwitchTable, SetsOnlyWhatTheSwitchNames) {
  const auto parsed = parse(GetParam().args);
  ASSERT_EQ(parsed.outcome, ArgumentsOutcome::run);
  const ViewSettings& s = parsed.options.settings;
  const ViewSettings& e = GetParam().expected;
  EXPECT_EQ(s.fix_x_ratio, e.fix_x_ratio);
  EXPECT_EQ(s.fix_y_ratio, e.fix_y_ratio);
  EXPECT_EQ(s.write_rgb_file, e.write_rgb_file);
  EXPECT_EQ(s.error_carry, e.error_carry);
  EXPECT_EQ(s.mono_mode, e.mono_mode);
  EXPECT_EQ(s.use_level_curve, e.use_level_curve);
  EXPECT_EQ(parsed.options.wait_key, GetParam().wait_key);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchTable,
    ::testing::Values(
        SettingsCase{{}, {true, true, false, false, MonoMode::off, true}, false},
        SettingsCase{{"/d"}, {true, true, false, true, MonoMode::off, true}, false},
        SettingsCase{{"-D"}, {true, true, false, true, MonoMode::off, true}, false},
        SettingsCase{{"/f"}, {true, true, false, false, MonoMode::off, false}, false},
        SettingsCase{{"/K"}, {true, true, false, false, MonoMode::off, true}, true},
        SettingsCase{{"/k9"}, {true, true, false, false, MonoMode::off, true}, true},
        SettingsCase{{"/m"}, {true, true, false, false, MonoMode::plain_grey, true}, false},
        SettingsCase{
            {"/m", "-n"}, {true, true, false, false, MonoMode::dithered_grey, true}, false},
        SettingsCase{{"/n", "/m"}, {true, true, false, false, MonoMode::plain_grey, true}, false},
        SettingsCase{{"/p"}, {false, false, false, false, MonoMode::off, true}, false},
        SettingsCase{{"/x", "/p"}, {false, false, false, false, MonoMode::off, true}, false},
        SettingsCase{{"/R"}, {true, true, true, false, MonoMode::off, true}, false},
        SettingsCase{{"/x"}, {false, true, false, false, MonoMode::off, true}, false},
        SettingsCase{{"/yes"}, {true, false, false, false, MonoMode::off, true}, false},
        SettingsCase{{"/d", "/d"}, {true, true, false, true, MonoMode::off, true}, false}));

TEST(Switches, HelpEndsTheReadingWherePathsStandBefore) {
  for (const char* help : {"-H", "/h", "/?", "-?"}) {
    const auto parsed = parse({"PIC.SC5", help, "/z"});
    EXPECT_EQ(parsed.outcome, ArgumentsOutcome::usage) << help;
  }
  EXPECT_EQ(parse({"--help"}).outcome, ArgumentsOutcome::long_usage);
  EXPECT_EQ(parse({"--version"}).outcome, ArgumentsOutcome::version);
}

TEST(Switches, BadSwitchKeepsTheWholeArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string bad;
  };
  for (const Case& c : {Case{{"/z"}, "/z"}, Case{{"-"}, "-"}, Case{{"/zap", "/h"}, "/zap"},
                        Case{{"--colour"}, "--colour"}, Case{{"--display=tv"}, "--display=tv"},
                        Case{{"--snapshot="}, "--snapshot="}, Case{{"--export="}, "--export="},
                        Case{{"--help=all"}, "--help=all"}, Case{{"--versions"}, "--versions"},
                        Case{{"-1"}, "-1"}}) {
    const auto parsed = parse(c.args);
    EXPECT_EQ(parsed.outcome, ArgumentsOutcome::bad_switch) << c.bad;
    EXPECT_EQ(parsed.bad_switch, c.bad);
  }
}

TEST(Switches, SlashStartsAPathWhenItCannotBeASwitch) {
  const std::set<std::string> existing = {"/d", "/tmp"};
  const PathExists exists = [&](const std::string& p) { return existing.count(p) > 0; };
  EXPECT_FALSE(is_switch("/home/pics/A.SC5", exists));
  EXPECT_FALSE(is_switch("/tmp", exists));
  EXPECT_FALSE(is_switch("/d", exists));  // a file named like a switch, at the root
  EXPECT_TRUE(is_switch("/x", exists));
  EXPECT_TRUE(is_switch("-tmp/", exists));
  EXPECT_FALSE(is_switch("pics/", exists));
  EXPECT_FALSE(is_switch("", exists));
}

TEST(Switches, PathsAndLongOptionsAreCollectedInOrder) {
  const auto parsed = parse({"a/", "--display=none", "/x", "b.SC5", "--snapshot=out", ""});
  ASSERT_EQ(parsed.outcome, ArgumentsOutcome::run);
  EXPECT_EQ(parsed.options.paths, (std::vector<std::string>{"a/", "b.SC5", ""}));
  EXPECT_EQ(parsed.options.display, hosts::DisplayChoice::none);
  EXPECT_EQ(parsed.options.snapshot_dir, "out");
  EXPECT_EQ(parsed.options.settings.fix_x_ratio, 0);
}

TEST(Switches, DelayIsAPositiveDecimalNumberOfSeconds) {
  using std::chrono::microseconds;
  struct Good {
    const char* arg;
    microseconds delay;
  };
  for (const Good& g :
       {Good{"--delay=3", microseconds(3000000)}, Good{"--delay=0.5", microseconds(500000)},
        Good{"--delay=.25", microseconds(250000)}, Good{"--delay=2.", microseconds(2000000)},
        Good{"--delay=0.0000001", microseconds(1)},
        Good{"--delay=86400", microseconds(86400000000)}}) {
    const auto parsed = parse({g.arg, "A.SC8"});
    ASSERT_EQ(parsed.outcome, ArgumentsOutcome::run) << g.arg;
    EXPECT_EQ(parsed.options.delay, g.delay) << g.arg;
  }
  for (const char* bad :
       {"--delay=", "--delay=0", "--delay=0.000", "--delay=-1", "--delay=1e3", "--delay=.",
        "--delay=1.5s", "--delay=86401", "--delay=99999999999", "--delay= 1", "--delay=1,5"}) {
    const auto parsed = parse({bad, "A.SC8"});
    EXPECT_EQ(parsed.outcome, ArgumentsOutcome::bad_switch) << bad;
    EXPECT_EQ(parsed.bad_switch, bad);
  }
  EXPECT_FALSE(parse({"A.SC8"}).options.delay);
}

TEST(Switches, RecursiveIsOnlyThatWord) {
  EXPECT_TRUE(parse({"--recursive", "a/"}).options.recursive);
  EXPECT_FALSE(parse({"a/"}).options.recursive);
  EXPECT_EQ(parse({"--recursive=yes"}).outcome, ArgumentsOutcome::bad_switch);
}

TEST(Switches, SpritesTakeASizeAndPaletteAnMsx) {
  struct Case {
    std::vector<std::string> args;
    SpriteSize sprites;
    Msx1Palette palette;
  };
  for (const Case& c :
       {Case{{}, SpriteSize::none, Msx1Palette::msx2},
        Case{{"--sprites"}, SpriteSize::size16, Msx1Palette::msx2},
        Case{{"--sprites=8"}, SpriteSize::size8, Msx1Palette::msx2},
        Case{{"--sprites=8x2"}, SpriteSize::size8_magnified, Msx1Palette::msx2},
        Case{{"--sprites=16"}, SpriteSize::size16, Msx1Palette::msx2},
        Case{{"--sprites=16x2"}, SpriteSize::size16_magnified, Msx1Palette::msx2},
        Case{{"--sprites=8", "--sprites"}, SpriteSize::size16, Msx1Palette::msx2},
        Case{{"--palette=msx1"}, SpriteSize::none, Msx1Palette::msx1},
        Case{{"--palette=msx1", "--palette=msx2"}, SpriteSize::none, Msx1Palette::msx2}}) {
    const auto parsed = parse(c.args);
    ASSERT_EQ(parsed.outcome, ArgumentsOutcome::run) << testing::PrintToString(c.args);
    EXPECT_EQ(parsed.options.settings.sprites, c.sprites) << testing::PrintToString(c.args);
    EXPECT_EQ(parsed.options.settings.msx1_palette, c.palette) << testing::PrintToString(c.args);
  }
  for (const char* bad :
       {"--sprites=", "--sprites=32", "--sprites=16x4", "--sprites=8X2", "--spritesx",
        "--palette=", "--palette=MSX1", "--palette=tms9918", "--palette"}) {
    EXPECT_EQ(parse({bad}).outcome, ArgumentsOutcome::bad_switch) << bad;
  }
}

}  // namespace
}  // namespace zelv::driver

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sample_dumps.hpp"
#include "support/expected_output.hpp"
#include "support/run_binary.hpp"

// The program's own texts in the user's language: English where the locale asks for it, the
// Japanese texts byte for byte everywhere else, also when a catalogue is broken.
namespace zelv {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::RunSetup;

// English and Japanese UTF-8 locales built for the tests alone.
const fs::path& locale_dir() {
  static const fs::path dir = [] {
    const auto d = testing::fresh_dir("language-locales");
    for (const char* locale : {"en_US", "ja_JP", "de_DE"}) {
      const std::string command = std::string("localedef --no-archive -f UTF-8 -i ") + locale +
                                  " " + (d / (std::string(locale) + ".UTF-8")).string() +
                                  " >/dev/null 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0) << "localedef could not build " << locale;
    }
    return d;
  }();
  return dir;
}

struct Texts {
  std::string usage, unsupported, no_match, no_file_name, bad_switch, cannot_open, cannot_write;
};
const Texts kJapanese = {
    testing::kUsage,
    testing::kUnsupported,
    testing::kNoMatch,
    "ZELV Error : ファイル名がありません。\n\n",
    "\nMSX Error : [/z]オプションが間違っています。( /h でヘルプ)\n",
    testing::cannot_open("L.SC8"),
    "W.rgb:が、書き込み出来ませんでした。\n",
};
const Texts kEnglish = {
    testing::kUsageEnglish,
    testing::kUnsupportedEnglish,
    testing::kNoMatchEnglish,
    "ZELV Error : No file name given.\n\n",
    "\nMSX Error : [/z] is not an option. (--help for help)\n",
    "L.SC8: could not be opened.\n",
    "W.rgb: could not be written.\n",
};

class Language : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    testing::write_file(dir_ / "BAD.SC8", samples::bad_header());
    fs::create_symlink("gone", dir_ / "L.SC8");
    testing::write_file(dir_ / "W.SC8", samples::screen8_gradient());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // `through`: a command zelv runs under, its arguments last (a resource limit).
  RunResult run(const std::vector<std::string>& env, const std::vector<std::string>& args,
                const std::string& binary = ZELV_BINARY,
                const std::vector<std::string>& through = {}) const {
    RunSetup setup;
    setup.cwd = dir_;
    setup.env = {"PATH=/usr/bin:/bin", "LOCPATH=" + locale_dir().string()};
    setup.env.insert(setup.env.end(), env.begin(), env.end());
    std::vector<std::string> argv = through;
    argv.push_back(binary);
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::run_command(std::move(argv), setup);
  }

  // Every text of the program in one language, with its exit status and its host lines.
  void expect_texts(const std::vector<std::string>& env, const Texts& texts,
                    const std::string& binary = ZELV_BINARY) const {
    const std::string where = ::testing::PrintToString(env);
    const RunResult usage = run(env, {"-h"}, binary);
    EXPECT_EQ(usage.out, texts.usage) << where;
    EXPECT_EQ(usage.exit_code, 0) << where;
    EXPECT_EQ(run(env, {"/?"}, binary).out, texts.usage) << where;
    const RunResult help = run(env, {"--help"}, binary);
    EXPECT_TRUE(help.out.starts_with("Usage: zelv ")) << where;
    const RunResult bad = run(env, {"/z"}, binary);
    EXPECT_EQ(bad.out, texts.bad_switch) << where;
    EXPECT_EQ(bad.exit_code, 1) << where;
    const RunResult no_path = run(env, {"--display=none", "--verbose"}, binary);
    EXPECT_EQ(no_path.out, texts.no_file_name) << where;
    EXPECT_EQ(no_path.exit_code, 1) << where;
    const RunResult entries =
        run(env, {"--display=none", "--verbose", "NONE.SC8", "BAD.SC8", "L.SC8"}, binary);
    EXPECT_EQ(entries.out,
              texts.no_match + "BAD.SC8\n" + texts.unsupported + "L.SC8\n" + texts.usage)
        << where;
    // The system's reason comes in the locale's language, as the system words it.
    const std::string host_lines = "zelv: NONE.SC8: no such file or directory\n" +
                                   testing::not_a_picture("BAD.SC8") + texts.cannot_open +
                                   "zelv: L.SC8: cannot open: ";
    EXPECT_TRUE(entries.err.starts_with(host_lines)) << where << entries.err;
    EXPECT_EQ(entries.err.find('\n', host_lines.size()), entries.err.size() - 1)
        << where << entries.err;
    EXPECT_EQ(entries.exit_code, 2) << where;
    // The .rgb file cut short by a file-size limit of 20 bytes.
    const RunResult full = run(env, {"--display=none", "--verbose", "/r", "W.SC8"}, binary,
                               {"/usr/bin/prlimit", "--fsize=20"});
    EXPECT_EQ(full.out, "W.SC8\n") << where;
    EXPECT_EQ(full.err, texts.cannot_write) << where;
    EXPECT_EQ(full.exit_code, 1) << where;
  }

  fs::path dir_;
};

TEST_F(Language, TheLocaleRulesPickEnglishOrKeepJapanese) {
  const std::vector<std::string> english[] = {
      {"LANG=en_US.UTF-8"},
      {"LC_ALL=en_US.UTF-8", "LANG=ja_JP.UTF-8"},
      {"LC_MESSAGES=en_US.UTF-8", "LANG=ja_JP.UTF-8"},
      {"LANG=ja_JP.UTF-8", "LANGUAGE=en"},
      {"LANG=en_US.UTF-8", "LANGUAGE="},
      {"LANG=en_US.UTF-8", "LANGUAGE=de:en_GB:en"},
      // Every language but Japanese without a catalogue of its own reads English.
      {"LANG=en_US.UTF-8", "LANGUAGE=xx:yy_ZZ"},
      {"LANG=de_DE.UTF-8"},
      {"LANG=de_DE.UTF-8", "LANGUAGE=fr:de"},
      {"LC_MESSAGES=de_DE.UTF-8", "LANG=ja_JP.UTF-8"},
      // No name: passed over.
      {"LANG=de_DE.UTF-8", "LANGUAGE=../../ja:/ja"},
  };
  for (const auto& env : english) expect_texts(env, kEnglish);
  const std::vector<std::string> japanese[] = {
      {},
      {"LANG=ja_JP.UTF-8"},
      {"LC_ALL=ja_JP.UTF-8", "LANG=en_US.UTF-8"},
      {"LANG=en_US.UTF-8", "LANGUAGE=ja:en"},
      {"LANG=en_US.UTF-8", "LC_ALL=C"},
      {"LANG=POSIX", "LANGUAGE=en"},
      {"LANG=C.UTF-8", "LANGUAGE=en"},
      // A locale that does not exist.
      {"LANG=xx_YY.UTF-8", "LANGUAGE=en"},
      {"LANG=de_DE.UTF-8", "LANGUAGE=xx:ja_JP:en"},
  };
  for (const auto& env : japanese) expect_texts(env, kJapanese);
}

// LANGUAGE is a list of language names, never a way to a catalogue of someone else's.
TEST_F(Language, ANameThatIsAPathIsPassedOver) {
  const fs::path planted = dir_ / "planted/LC_MESSAGES/zelv.mo";
  fs::create_directories(planted.parent_path());
  fs::copy_file(fs::path(ZELV_BUILD_LOCALE_DIR) / "en/LC_MESSAGES/zelv.mo", planted);
  const std::string up = "../../../../../../../../../..";
  for (const std::string& language : {up + (dir_ / "planted").string(), std::string("..")}) {
    const RunResult r = run({"LANG=ja_JP.UTF-8", "LANGUAGE=" + language}, {"-h"});
    EXPECT_EQ(r.out, testing::kUsage) << language;
  }
}

// The text screen shows what was printed: an English line gives another snapshot.
TEST_F(Language, TheTextScreenShowsTheChosenLanguage) {
  const auto snapshot = [&](const std::string& lang, const std::string& dir) {
    run({lang}, {"--display=none", "--verbose", "--snapshot=" + dir, "BAD.SC8"});
    return testing::read_file(dir_ / dir / "0001-BAD.SC8.png");
  };
  const auto english = snapshot("LANG=en_US.UTF-8", "en");
  const auto japanese = snapshot("LANG=ja_JP.UTF-8", "ja");
  ASSERT_FALSE(english.empty());
  if (!fs::exists("/usr/share/unifont/unifont.hex") &&
      !fs::exists("/usr/share/fonts/opentype/unifont/unifont.otf")) {
    GTEST_SKIP() << "no font: snapshots hold no text layer";
  }
  EXPECT_NE(english, japanese);
  EXPECT_EQ(snapshot("LANG=en_US.UTF-8", "en2"), english);
}

// An installed zelv, bin/zelv and share/locale beside it, with its English catalogue whole or
// broken in the ways a disk, a package or a hostile user can break it.
class InstalledCatalogue : public Language {
 protected:
  void SetUp() override {
    Language::SetUp();
    prefix_ = dir_ / "prefix";
    fs::create_directories(prefix_ / "bin");
    fs::create_directories(catalogue().parent_path());
    fs::copy_file(ZELV_BINARY, binary());
    good_ = testing::read_file(fs::path(ZELV_BUILD_LOCALE_DIR) / "en/LC_MESSAGES/zelv.mo");
    ASSERT_GT(good_.size(), 28u);
  }
  fs::path catalogue() const { return prefix_ / "share/locale/en/LC_MESSAGES/zelv.mo"; }
  std::string binary() const { return (prefix_ / "bin/zelv").string(); }
  std::uint32_t word(std::size_t at) const {
    std::uint32_t value;
    std::memcpy(&value, good_.data() + at, 4);
    return value;
  }
  samples::Bytes with_word(std::size_t at, std::uint32_t value) const {
    samples::Bytes bytes = good_;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  }
  samples::Bytes cut(std::size_t size) const {
    return samples::Bytes(good_.begin(), good_.begin() + static_cast<std::ptrdiff_t>(size));
  }

  fs::path prefix_;
  samples::Bytes good_;
};

TEST_F(InstalledCatalogue, IsFoundBesideTheExecutable) {
  testing::write_file(catalogue(), good_);
  expect_texts({"LANG=en_US.UTF-8"}, kEnglish, binary());
}

TEST_F(InstalledCatalogue, BrokenOrLinkedKeepsJapaneseWithoutAWord) {
  constexpr std::size_t kCount = 8, kOriginals = 12, kTranslations = 16, kHashSize = 20,
                        kHashTable = 24;
  const std::uint32_t first_string = word(word(kOriginals) + 4);
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"missing", [] {}},
      {"empty", [&] { testing::write_file(catalogue(), {}); }},
      {"header only", [&] { testing::write_file(catalogue(), cut(28)); }},
      {"cut in its tables", [&] { testing::write_file(catalogue(), cut(40)); }},
      {"cut in a string", [&] { testing::write_file(catalogue(), cut(first_string + 3)); }},
      {"last byte cut", [&] { testing::write_file(catalogue(), cut(good_.size() - 1)); }},
      {"not a catalogue", [&] { testing::write_file(catalogue(), samples::Bytes(4096, 0x41)); }},
      {"another revision", [&] { testing::write_file(catalogue(), with_word(4, 1)); }},
      {"more strings than it holds",
       [&] { testing::write_file(catalogue(), with_word(kCount, 0x7FFFFFFF)); }},
      {"a string beyond its end",
       [&] { testing::write_file(catalogue(), with_word(word(kOriginals) + 4, 0xFFFFFF00)); }},
      {"a string without its NUL",
       [&] {
         samples::Bytes bytes = good_;
         const std::uint32_t second = word(kTranslations) + 8;  // the first is the header's
         bytes.at(word(second + 4) + word(second)) = 'x';
         testing::write_file(catalogue(), bytes);
       }},
      {"a hash table beyond its end",
       [&] { testing::write_file(catalogue(), with_word(kHashTable, 0xFFFFFFF0)); }},
      {"a hash slot naming no string",
       [&] { testing::write_file(catalogue(), with_word(word(kHashTable), word(kCount) + 5)); }},
      {"a huge hash table",
       [&] { testing::write_file(catalogue(), with_word(kHashSize, 1u << 30)); }},
      {"a link to a whole one",
       [&] {
         testing::write_file(dir_ / "elsewhere.mo", good_);
         fs::create_symlink(dir_ / "elsewhere.mo", catalogue());
       }},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", catalogue()); }},
      {"a directory", [&] { fs::create_directory(catalogue()); }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(catalogue().c_str(), 0644), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(catalogue());
    c.make();
    expect_texts({"LANG=en_US.UTF-8"}, kJapanese, binary());
  }
}

}  // namespace
}  // namespace zelv

// The manual page and the completions, as the project installs them, against the tables of
// switches, options and keys.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/switches.hpp"
#include "screen/keys.hpp"

namespace zelv::driver {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What `cmake --install` puts in a prefix of its own, removed again at the end.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "zelv-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    prefix_ = pattern;
    const std::string command = std::string("\"") + ZELV_CMAKE + "\" --install \"" +
                                ZELV_BUILD_DIR + "\" --prefix \"" + prefix_.string() +
                                "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static void TearDownTestSuite() { fs::remove_all(prefix_); }

  static std::string installed(const char* path) {
    const fs::path file = prefix_ / path;
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    return text_of(file);
  }

  static inline fs::path prefix_;
};

std::string roff(std::string_view text) {
  std::string escaped;
  for (const char c : text) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
  return escaped;
}

// The lines of a section of the page, up to the next.
std::vector<std::string> section(const std::string& page, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH ")) inside = line == ".SH " + name;
    if (inside) lines.push_back(line);
  }
  EXPECT_FALSE(lines.empty()) << name;
  return lines;
}

// The tags of the section's own paragraphs (.TP), not those of a list inside one (.RS).
std::vector<std::string> tags(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  int depth = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] == ".RS") ++depth;
    if (lines[i] == ".RE") --depth;
    if (lines[i] == ".TP" && depth == 0) found.push_back(lines[i + 1]);
  }
  return found;
}

// The tag that names `names`: `.B A`, or `.BR A ", " B`.
std::string tag_of(const std::vector<std::string>& names) {
  if (names.size() == 1) return ".B " + names[0];
  std::string tag = ".BR";
  for (std::size_t i = 0; i < names.size(); ++i) tag += (i > 0 ? " \", \" " : " ") + names[i];
  return tag;
}

// Each `--name` or `--name=` of a script; with `before` given, only those followed by it.
std::set<std::string> options_in(const std::string& text, std::string_view before = "") {
  std::set<std::string> found;
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
    std::size_t end = at + 2;
    const auto letter = [&text](std::size_t i) {
      return i < text.size() && text[i] >= 'a' && text[i] <= 'z';
    };
    // A hyphen joins the words of one option ("--square-pixels").
    while (letter(end) || (text[end] == '-' && end > at + 2 && letter(end + 1))) ++end;
    if (end == at + 2) continue;
    if (end < text.size() && text[end] == '=') ++end;
    if (text.compare(end, before.size(), before) != 0) continue;
    found.insert(text.substr(at, end - at));
  }
  return found;
}

std::set<std::string> long_option_names() {
  std::set<std::string> names;
  for (const LongOption& option : long_options()) names.insert(std::string(option.name));
  return names;
}

TEST_F(Installed, ManualPageTagsEachSwitchAndOptionOfTheTables) {
  const std::string page = installed("share/man/man1/zelv.1");
  std::set<std::string> switches;
  for (const ShortSwitch& row : short_switches()) {
    std::vector<std::string> names;
    for (const char letter : row.letters) names.push_back(std::string("/") + letter);
    switches.insert(tag_of(names));
  }
  const auto switch_tags = tags(section(page, "SWITCHES"));
  EXPECT_EQ(std::set<std::string>(switch_tags.begin(), switch_tags.end()), switches);

  std::set<std::string> options;
  for (const LongOption& row : long_options()) {
    for (const SwitchHelp& help : row.help) {
      if (help.text.empty()) continue;
      const bool placeholder =
          !help.value.empty() && std::all_of(help.value.begin(), help.value.end(),
                                             [](char c) { return c >= 'A' && c <= 'Z'; });
      std::string tag = ".B " + roff(std::string(row.name) + std::string(help.value));
      if (placeholder) {
        tag = ".BI " + roff(row.name) + " ";
        for (const char c : help.value) tag += static_cast<char>(c - 'A' + 'a');
      }
      options.insert(tag);
    }
  }
  const auto option_tags = tags(section(page, "OPTIONS"));
  EXPECT_EQ(std::set<std::string>(option_tags.begin(), option_tags.end()), options);
}

std::vector<std::string> split(const std::string& list, const std::string& separator) {
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t end = list.find(separator, at);
    parts.push_back(list.substr(at, end - at));
    if (end == std::string::npos) return parts;
    at = end + separator.size();
  }
}

// Each group of keys lists keys that stand together in the table, in its order; all of the
// table's keys are there.
void expect_table_keys(const std::vector<std::vector<std::string>>& groups) {
  std::vector<std::string> table;
  for (const auto& binding : screen::kKeyBindings) table.push_back(screen::key_name(binding.key));
  std::vector<std::string> named;
  for (const auto& names : groups) {
    const auto at = std::find(table.begin(), table.end(), names.front());
    ASSERT_NE(at, table.end()) << names.front();
    const std::vector<std::string> run(at,
                                       at + std::min(names.size(), std::size_t(table.end() - at)));
    EXPECT_EQ(names, run);
    named.insert(named.end(), names.begin(), names.end());
  }
  EXPECT_EQ(named, table);
}

TEST_F(Installed, ManualPageAndReadmeNameTheKeysOfTheTable) {
  const auto lines = section(installed("share/man/man1/zelv.1"), "KEYS");
  const auto wait = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("Wherever zelv waits for a key");
  });
  ASSERT_NE(wait, lines.end());
  std::vector<std::vector<std::string>> tagged;
  for (const std::string& tag : tags(std::vector<std::string>(wait, lines.end()))) {
    tagged.push_back(split(tag.substr(tag.find(' ') + 1), " \", \" "));
  }
  expect_table_keys(tagged);

  // The first column of the README's table of keys.
  std::istringstream readme(installed("share/doc/zelv/README.md"));
  std::vector<std::vector<std::string>> rows;
  bool keys = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) keys = line == "## Keys";
    if (!keys || !line.starts_with("| ") || line.starts_with("| key |")) continue;
    std::string cell = line.substr(2, line.find(" |", 2) - 2);
    std::erase(cell, '`');
    rows.push_back(split(cell, ", "));
  }
  expect_table_keys(rows);
}

TEST_F(Installed, BashCompletesEachSwitchAndOptionOfTheTables) {
  const std::string script = installed("share/bash-completion/completions/zelv");
  EXPECT_EQ(options_in(script), long_option_names());
  // The switches of a lone slash: one letter of each row, /h standing for /? as well.
  const std::string list_start = "compgen -W '/";
  const std::size_t list = script.find(list_start);
  ASSERT_NE(list, std::string::npos);
  const std::size_t first = list + list_start.size() - 1;
  std::set<std::string> offered;
  std::istringstream words(script.substr(first, script.find('\'', first) - first));
  for (std::string word; words >> word;) offered.insert(word);
  std::set<std::string> first_letters;
  for (const ShortSwitch& row : short_switches()) {
    first_letters.insert(std::string("/") + row.letters.front());
  }
  EXPECT_EQ(offered, first_letters);
}

TEST_F(Installed, ZshCompletesEachOptionOfTheTable) {
  const std::string script = installed("share/zsh/vendor-completions/_zelv");
  EXPECT_EQ(options_in(script, "["), long_option_names());
}

}  // namespace
}  // namespace zelv::driver

#include "driver/help.hpp"

#include <algorithm>
#include <span>
#include <string_view>

#include "driver/messages.hpp"
#include "driver/switches.hpp"
#include "screen/keys.hpp"

namespace zelv::driver {
namespace {

// No line of --help is wider: it reads in a terminal of 80 columns.
constexpr std::size_t kHelpWidth = 79;
// Where a switch's text begins.
constexpr std::size_t kTextColumn = 18;

// `text` filled into lines of `kHelpWidth`, the first beginning with `head`, the rest indented to
// the head's width.
void add_wrapped(std::vector<std::string>& lines, std::string head, std::string_view text) {
  const std::string indent(head.size(), ' ');
  std::string line = std::move(head);
  bool empty = true;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (!empty && line.size() + 1 + word.size() > kHelpWidth) {
      lines.push_back(std::move(line));
      line = indent;
      empty = true;
    }
    if (!empty) line += ' ';
    line += word;
    empty = false;
  }
  lines.push_back(std::move(line));
}

// A switch's or an option's column before its text.
std::string switch_column(std::string_view shown) {
  std::string column = "  " + std::string(shown);
  column.resize(std::max(column.size() + 1, kTextColumn), ' ');
  return column;
}

std::string shown_letters(std::string_view letters) {
  std::string shown;
  for (const char letter : letters) {
    if (!shown.empty()) shown += ", ";
    shown += '/';
    shown += letter;
  }
  return shown;
}

// "A, B or C"
std::string key_list(std::span<const screen::KeyBinding> bindings) {
  std::string list;
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    if (i > 0) list += i + 1 == bindings.size() ? " or " : ", ";
    list += screen::key_name(bindings[i].key);
  }
  return list;
}

// The keys of each action, in the table's order, as one phrase each.
std::string key_paragraph() {
  std::string text(messages::kHelpKeys);
  const std::span<const screen::KeyBinding> table = screen::kKeyBindings;
  for (std::size_t first = 0, end; first < table.size(); first = end) {
    end = first + 1;
    while (end < table.size() && table[end].action == table[first].action) ++end;
    const auto& phrase = messages::kKeyPhrases[static_cast<std::size_t>(table[first].action)];
    text += first == 0 ? std::string_view(" ") : phrase.separator;
    text += phrase.before;
    text += key_list(table.subspan(first, end - first));
    text += phrase.after;
  }
  return text + std::string(messages::kHelpOtherKeys);
}

}  // namespace

std::vector<std::string> help_lines() {
  std::vector<std::string> lines(messages::kHelp.begin(), messages::kHelp.end());
  for (const ShortSwitch& row : short_switches()) {
    add_wrapped(lines, switch_column(shown_letters(row.letters)), row.text);
  }
  for (const LongOption& row : long_options()) {
    for (const SwitchHelp& help : row.help) {
      if (help.text.empty()) continue;
      add_wrapped(lines, switch_column(std::string(row.name) + std::string(help.value)), help.text);
    }
  }
  lines.insert(lines.end(), messages::kHelpNotes.begin(), messages::kHelpNotes.end());
  add_wrapped(lines, "", key_paragraph());
  lines.insert(lines.end(), messages::kHelpEnd.begin(), messages::kHelpEnd.end());
  return lines;
}

}  // namespace zelv::driver

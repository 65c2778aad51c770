#pragma once

// What a tmux pane holds, read back from `capture-pane -e`: its cells, each with the colours of
// the SGR sequences before it.
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/picture_decoders.hpp"

namespace zelv::testing {

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A colour as the pane holds it.
struct Pen {
  enum Kind { standard, indexed, direct } kind = standard;
  int index = -1;  // -1: the terminal's default colour
  Colour rgb{};
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct Cell {
  std::string symbol;
  Pen ink, paper;  // as seen, after reverse video
};

// `capture-pane -e`, line by line: the cells with their colours. The attributes carry over
// from one line to the next.
inline std::vector<std::vector<Cell>> parse_capture(const std::string& text) {
  std::vector<std::vector<Cell>> all;
  Pen fg, bg;
  bool reverse = false;
  for (const std::string& line : split_lines(text)) {
    std::vector<Cell>& cells = all.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find('m', i);
        if (end == std::string::npos) break;
        std::string params = line.substr(i + 2, end - i - 2);
        for (char& ch : params)
          if (ch == ':') ch = ';';
        std::vector<int> p;
        std::stringstream in(params);
        for (std::string v; std::getline(in, v, ';');) p.push_back(v.empty() ? 0 : std::stoi(v));
        if (p.empty()) p.push_back(0);
        for (std::size_t k = 0; k < p.size(); ++k) {
          const int v = p[k];
          Pen* pen = (v == 38 || (v >= 30 && v <= 39) || (v >= 90 && v <= 97)) ? &fg : &bg;
          if (v == 0)
            fg = bg = Pen{}, reverse = false;
          else if (v == 7)
            reverse = true;
          else if (v == 27)
            reverse = false;
          else if (v == 39 || v == 49)
            *pen = Pen{};
          else if ((v >= 30 && v <= 37) || (v >= 40 && v <= 47))
            *pen = {Pen::standard, v % 10, {}};
          else if ((v >= 90 && v <= 97) || (v >= 100 && v <= 107))
            *pen = {Pen::standard, v % 10 + 8, {}};
          else if ((v == 38 || v == 48) && k + 1 < p.size() && p[k + 1] == 5 && k + 2 < p.size()) {
            *pen = {Pen::indexed, p[k + 2], {}};
            k += 2;
          } else if ((v == 38 || v == 48) && k + 1 < p.size() && p[k + 1] == 2 &&
                     k + 4 < p.size()) {
            *pen = {Pen::direct, 0, {p[k + 2], p[k + 3], p[k + 4]}};
            k += 4;
          }
        }
        i = end + 1;
        continue;
      }
      std::size_t length = 1;
      const auto lead = static_cast<unsigned char>(line[i]);
      if (lead >= 0xF0)
        length = 4;
      else if (lead >= 0xE0)
        length = 3;
      else if (lead >= 0xC0)
        length = 2;
      cells.push_back({line.substr(i, length), reverse ? bg : fg, reverse ? fg : bg});
      i += length;
    }
  }
  return all;
}

// The one colour a cell shows, or nullopt where it shows two.
inline std::optional<Pen> shown(const Cell& cell) {
  if (cell.symbol == " ") return cell.paper;
  if (cell.symbol == "\u2588") return cell.ink;
  if (cell.ink == cell.paper) return cell.ink;
  return std::nullopt;
}

// The xterm 256-colour table above the 16 standard colours.
inline Colour xterm_colour(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const int i = index - 16;
  return {kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]};
}

}  // namespace zelv::testing

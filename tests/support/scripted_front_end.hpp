#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/front_end.hpp"

namespace zelv::testing {

// Keys that arrive at given key polls: {poll number (from 1), character}.
class ScriptedFrontEnd : public screen::FrontEnd {
 public:
  explicit ScriptedFrontEnd(std::deque<std::pair<int, std::uint8_t>> keys = {})
      : keys_(std::move(keys)) {}

  bool key_waiting(const screen::ScreenModel&) override {
    ++polls_;
    return !keys_.empty() && keys_.front().first <= polls_;
  }
  std::optional<std::uint8_t> read_key(const screen::ScreenModel&) override {
    if (keys_.empty()) return std::nullopt;
    const std::uint8_t key = keys_.front().second;
    keys_.pop_front();
    ++reads_;
    return key;
  }
  int polls() const { return polls_; }
  int reads() const { return reads_; }

 private:
  std::deque<std::pair<int, std::uint8_t>> keys_;
  int polls_ = 0;
  int reads_ = 0;
};

}  // namespace zelv::testing

namespace zelv::testing {

// Keys for the driver's waits, one a wait in order, and what was shown: the path of each entry
// as it started. With `keeps_last`, the host waits after the last picture as a window does;
// with `holds`, it holds every picture as a window or a terminal does. During a picture no key is
// waiting: the keys are for the waits alone.
class BrowsingFrontEnd : public screen::FrontEnd {
 public:
  BrowsingFrontEnd(std::deque<screen::Key> keys, bool keeps_last, bool holds = false)
      : keys_(std::move(keys)), keeps_last_(keeps_last || holds), holds_(holds) {}

  bool holds_pictures() const override { return holds_; }
  void hold_every_picture() override { held_every_ = true; }
  void walk_position(std::string_view position) override { positions_.emplace_back(position); }

  void entry_started(std::string_view path) override {
    shown_.emplace_back(path);
    waiting_ = false;
  }
  void picture_complete(const screen::ScreenModel& screen) override {
    waiting_ = true;
    screens_.push_back(screen);
  }
  void nothing_drawn(const screen::ScreenModel&) override { waiting_ = true; }
  bool key_waiting(const screen::ScreenModel&) override { return waiting_ && !keys_.empty(); }
  std::optional<std::uint8_t> read_key(const screen::ScreenModel& screen) override {
    const auto key = read_key_press(screen);
    if (!key) return std::nullopt;
    return key->code;
  }
  std::optional<screen::Key> read_key_press(const screen::ScreenModel&) override {
    ++waits_;
    if (keys_.empty()) return std::nullopt;
    const screen::Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  std::optional<screen::Key> read_last_key(const screen::ScreenModel& screen) override {
    if (!keeps_last_) return std::nullopt;
    ++holds_count_;
    return read_key_press(screen);
  }

  const std::vector<std::string>& shown() const { return shown_; }
  const std::vector<screen::ScreenModel>& screens() const { return screens_; }
  int waits() const { return waits_; }
  int holds() const { return holds_count_; }
  bool held_every() const { return held_every_; }
  const std::vector<std::string>& positions() const { return positions_; }

 private:
  std::deque<screen::Key> keys_;
  bool keeps_last_;
  bool holds_;
  bool held_every_ = false;
  bool waiting_ = false;
  std::vector<std::string> positions_;
  std::vector<std::string> shown_;
  std::vector<screen::ScreenModel> screens_;
  int waits_ = 0;
  int holds_count_ = 0;
};

}  // namespace zelv::testing

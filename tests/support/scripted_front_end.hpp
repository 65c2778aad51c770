#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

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

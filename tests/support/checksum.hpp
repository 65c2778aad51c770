#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "screen/screen_model.hpp"

namespace zelv::testing {

// FNV-1a over the index plane, then the 16 palette entries: what a golden row pins down.
inline std::string screen_checksum(const screen::ScreenModel& screen) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  auto mix = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  };
  for (std::uint8_t p : screen.pixels) mix(p);
  for (const auto& e : screen.palette) {
    mix(e.red);
    mix(e.green);
    mix(e.blue);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace zelv::testing

#pragma once

#include <algorithm>
#include <memory>
#include <optional>

#include "display/front_end.hpp"
#include "driver/dump.hpp"
#include "sample_dumps.hpp"

namespace zelv::bench {

// No key ever waits: the cost measured is the drawing and the per-line poll call.
class NoKeys final : public display::FrontEnd {
 public:
  bool key_waiting(const display::ScreenModel&) override { return false; }
  std::optional<std::uint8_t> read_key(const display::ScreenModel&) override {
    return std::nullopt;
  }
};

// A dump as the viewer loads it: its first bytes, the rest of the buffer zero.
inline std::unique_ptr<ImageBuffer> loaded(const samples::Bytes& bytes) {
  auto buffer = std::make_unique<ImageBuffer>();
  std::copy_n(bytes.begin(), std::min(bytes.size(), buffer->size()), buffer->begin());
  return buffer;
}

}  // namespace zelv::bench

#pragma once

#include <algorithm>
#include <memory>
#include <optional>

#include "format/dump.hpp"
#include "sample_dumps.hpp"
#include "screen/front_end.hpp"

namespace zelv::bench {

// No key ever waits: the cost measured is the drawing and the per-line poll call.
class NoKeys final : public screen::FrontEnd {
 public:
  bool key_waiting(const screen::ScreenModel&) override { return false; }
  std::optional<std::uint8_t> read_key(const screen::ScreenModel&) override { return std::nullopt; }
};

// A dump as the viewer loads it: its first bytes, the rest of the buffer zero.
inline std::unique_ptr<ImageBuffer> loaded(const samples::Bytes& bytes) {
  auto buffer = std::make_unique<ImageBuffer>();
  std::copy_n(bytes.begin(), std::min(bytes.size(), buffer->size()), buffer->begin());
  return buffer;
}

}  // namespace zelv::bench

// libFuzzer target: the renderers on a dump in memory, under every setting, cut short by a key
// at a chosen line or drawn whole, with the carried error kept from input to input as in a run.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "format/settings.hpp"
#include "memory_input.hpp"
#include "render/render.hpp"
#include "screen/display.hpp"

namespace {

using zelv::ImageBuffer;
using zelv::ScreenKind;
using zelv::ViewSettings;

// A space at one chosen poll (each source line polls once); 0: no key.
class KeyAtPoll final : public zelv::screen::FrontEnd {
 public:
  explicit KeyAtPoll(int poll) : poll_(poll) {}
  bool key_waiting(const zelv::screen::ScreenModel&) override { return ++polls_ == poll_; }
  std::optional<std::uint8_t> read_key(const zelv::screen::ScreenModel&) override { return ' '; }

 private:
  int poll_;
  int polls_ = 0;
};

// Byte 1: bits 0 and 1 the ratio corrections, 2 the carried error, 3 and 4 the grey mode, 5 the
// level curve.
ViewSettings settings_of(std::uint8_t bits) {
  ViewSettings s;
  s.fix_x_ratio = bits & 1;
  s.fix_y_ratio = bits & 2;
  s.error_carry = bits & 4;
  s.mono_mode = static_cast<zelv::MonoMode>((bits >> 3 & 3) % 3);
  s.use_level_curve = bits & 32;
  return s;
}

// Every use of the render room.
void draw(ScreenKind kind, const ImageBuffer& buffer, const ViewSettings& settings,
          zelv::screen::Display& display) {
  static zelv::render::CarryState carry;
  // SCREEN 10's palette pixels: the dump's first bytes, as any.
  zelv::MsxPalette palette;
  const std::uint8_t* levels = buffer.data() + zelv::kBsaveHeaderSize;
  for (auto& entry : palette) {
    entry = {levels[0], levels[1], levels[2]};
    levels += 3;
  }
  zelv::render::render_picture(kind, buffer, settings, carry, display, palette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = zelv::fuzz::decode_memory({data, size});
  static const auto buffer = std::make_unique<ImageBuffer>();
  zelv::fuzz::lay_dump(input.file, *buffer);
  KeyAtPoll keys(input.space_at_poll);
  zelv::screen::Display display(keys);
  draw(input.kind, *buffer, settings_of(input.settings), display);
  return 0;
}

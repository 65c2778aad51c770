// libFuzzer target: the renderers on a dump in memory (placed as the loader places it: packed
// files unpacked, COPY pictures laid out), alone or as an interlaced pair, under every setting,
// cut short by a key at a chosen line or drawn whole, with the carried error kept from input to
// input as in a run.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "format/copy_picture.hpp"
#include "format/run_length.hpp"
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
// level curve, 6 an interlaced pair (page 1 the input's second half), 7 a COPY picture.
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
void draw(ScreenKind kind, const ImageBuffer& buffer, const ImageBuffer* page1,
          const ViewSettings& settings, zelv::screen::Display& display) {
  static zelv::render::CarryState carry;
  // SCREEN 10's palette pixels: the dump's first bytes, as any.
  zelv::MsxPalette palette;
  const std::uint8_t* levels = buffer.data() + zelv::kBsaveHeaderSize;
  for (auto& entry : palette) {
    entry = {levels[0], levels[1], levels[2]};
    levels += 3;
  }
  if (page1 != nullptr) {
    zelv::render::render_interlaced(kind, {buffer, *page1}, settings, carry, display, palette);
  } else {
    zelv::render::render_picture(kind, buffer, settings, carry, display, palette);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = zelv::fuzz::decode_memory({data, size});
  static const auto buffer = std::make_unique<ImageBuffer>();
  static const auto page1 = std::make_unique<ImageBuffer>();
  const bool pair = input.settings & 0x40, copy = input.settings & 0x80;
  const auto file = input.file;
  const auto shape = copy ? zelv::copy_picture_shape(input.kind, file) : std::nullopt;
  if (shape) {
    zelv::place_copy_picture(input.kind, *shape, file, *buffer);
  } else {
    zelv::place_dump(pair ? file.first(file.size() / 2) : file, input.kind, *buffer);
  }
  if (pair) zelv::place_dump(file.subspan(file.size() / 2), input.kind, *page1);
  KeyAtPoll keys(input.space_at_poll);
  zelv::screen::Display display(keys);
  draw(input.kind, *buffer, pair ? page1.get() : nullptr, settings_of(input.settings), display);
  return 0;
}

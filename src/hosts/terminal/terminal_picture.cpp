#include "hosts/terminal/terminal_picture.hpp"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <vector>

#include "output/png.hpp"

namespace zelv::hosts {

using screen::kPixelCount;
using screen::kScreenHeight;
using screen::kScreenWidth;
using screen::ScreenModel;
namespace {

constexpr std::size_t kSixelBudget = 200 * 1024;
constexpr std::size_t kKittyBudget = 100 * 1024;
// Past 4 a dithered screen shrinks by a few bytes for twice the time.
constexpr int kPngLevel = 4;

using Colours = std::array<Rgb8, 16>;

Colours output_colours(const screen::DisplayPalette& palette) {
  Colours colours;
  std::ranges::transform(palette, colours.begin(), screen::output_colour);
  return colours;
}

ChafaCanvasMode canvas_mode(PictureForm form) {
  switch (form) {
    case PictureForm::symbols_256:
      // The 16 low entries are the user's own colours; the cube and the greys are fixed.
      return CHAFA_CANVAS_MODE_INDEXED_240;
    case PictureForm::symbols_16:
      return CHAFA_CANVAS_MODE_INDEXED_16;
    default:
      return CHAFA_CANVAS_MODE_TRUECOLOR;
  }
}

// A dithered screen at twice its size is several times the bytes of a flat one: over a slow
// link the smaller scale is the better picture.
template <typename Encode>
std::string within_budget(PixelScale scale, std::size_t budget, const Encode& encode) {
  for (;; --scale.times) {
    std::string bytes = encode(scale);
    if (bytes.size() <= budget || scale.times == 1) return bytes;
  }
}

}  // namespace

struct TerminalPicture::Chafa {
  explicit Chafa(ChafaTermInfo* terminal) : info(terminal) {}
  ~Chafa() {
    if (symbols) chafa_symbol_map_unref(symbols);
    if (info) chafa_term_info_unref(info);
  }
  Chafa(const Chafa&) = delete;
  Chafa& operator=(const Chafa&) = delete;
  ChafaTermInfo* info;
  ChafaSymbolMap* symbols = nullptr;
};

struct TerminalPicture::Encoders {
  output::PngEncoder png{kPngLevel};
};

TerminalPicture::TerminalPicture(char** envp, TerminalChoice choice, const AskTerminal& ask)
    : chafa_(std::make_unique<Chafa>(detect_terminal(envp))),
      encoders_(std::make_unique<Encoders>()),
      choice_(envp, choice, chafa_->info, ask) {
  choose_symbols();
}

TerminalPicture::~TerminalPicture() = default;

void TerminalPicture::take_late_answer(const TerminalAnswer& answer) {
  if (choice_.take_late_answer(answer)) choose_symbols();
}

void TerminalPicture::choose_symbols() {
  if (chafa_->symbols) chafa_symbol_map_unref(chafa_->symbols);
  chafa_->symbols = chafa_symbol_map_new();
  // The console's font has the blocks and halves, none of the finer shapes. Elsewhere wide
  // symbols take two columns and inverted ones swap the colours of a cell: both leave the rows
  // misaligned in some terminals.
  const bool console = form() == PictureForm::symbols_16;
  chafa_symbol_map_add_by_tags(
      chafa_->symbols,
      console ? static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                             CHAFA_SYMBOL_TAG_HALF)
              : static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                             CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SEXTANT));
  chafa_symbol_map_remove_by_tags(
      chafa_->symbols,
      static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_INVERTED));
}

std::string TerminalPicture::render(const ScreenModel& screen, const PictureLayout& layout) {
  if (form() == PictureForm::none) return {};
  std::string bytes =
      shows_pixels(form()) ? render_pixels(screen, layout) : render_symbols(screen, layout);
  bytes += '\n';
  return bytes;
}

std::string TerminalPicture::render_pixels(const ScreenModel& screen, const PictureLayout& layout) {
  const Colours colours = output_colours(screen.palette);
  if (form() == PictureForm::sixel) {
    return within_budget(layout.scale, kSixelBudget, [&](PixelScale scale) {
      const int rows = sixel_rows(scale.of(kScreenHeight), layout.cell_height);
      return sixel_image(screen.pixels, colours, scale,
                         sixel_canvas_height(rows, layout.cell_height));
    });
  }
  if (form() == PictureForm::kitty) {
    return within_budget(layout.scale, kKittyBudget, [&](PixelScale scale) {
      const auto indices = scaled_indices(screen.pixels, scale);
      return kitty_image(
          encoders_->png.encode(indices, scale.of(kScreenWidth), scale.of(kScreenHeight), colours));
    });
  }
  const auto png = encoders_->png.encode(screen.pixels, kScreenWidth, kScreenHeight, colours);
  return iterm_image(png, layout.columns, layout.rows);
}

std::string TerminalPicture::render_symbols(const ScreenModel& screen,
                                            const PictureLayout& layout) {
  const Colours colours = output_colours(screen.palette);
  std::vector<std::uint8_t> rgba(kPixelCount * 4);
  for (std::size_t i = 0; i < kPixelCount; ++i) {
    const Rgb8& c = colours[screen.pixels[i] & 0x0F];
    rgba[4 * i] = c.red;
    rgba[4 * i + 1] = c.green;
    rgba[4 * i + 2] = c.blue;
    rgba[4 * i + 3] = 0xFF;
  }

  // The canvas is the picture, whole cells both ways: chafa scales the screen to fill it.
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, layout.columns, layout.rows);
  chafa_canvas_config_set_cell_geometry(config, layout.cell_width, layout.cell_height);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
  chafa_canvas_config_set_canvas_mode(config, canvas_mode(form()));
  chafa_canvas_config_set_symbol_map(config, chafa_->symbols);
  // The screen's own colours as they are: no contrast boost, no dither over flat areas.
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);

  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), kScreenWidth,
                               kScreenHeight, kScreenWidth * 4);
  GString* printed = chafa_canvas_print(canvas, chafa_->info);
  std::string bytes(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);

  // The next line the program prints must not take the last cell's colours.
  gchar reset[CHAFA_TERM_SEQ_LENGTH_MAX];
  const gchar* end = chafa_term_info_emit_reset_attributes(chafa_->info, reset);
  bytes.append(reset, static_cast<std::size_t>(end - reset));
  return bytes;
}

}  // namespace zelv::hosts

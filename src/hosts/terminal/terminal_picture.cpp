#include "hosts/terminal/terminal_picture.hpp"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <vector>

#include "hosts/png.hpp"
#include "hosts/terminal/terminal_detect.hpp"
#include "screen/composite.hpp"

namespace zelv::hosts {

using screen::kPixelCount;
using screen::kScreenHeight;
using screen::kScreenWidth;
using screen::Rgb4;
using screen::ScreenModel;
using screen::to_8bit;
namespace {

constexpr int kSixelBand = 6;
constexpr std::size_t kSixelBudget = 200 * 1024;
// Beyond this the picture shrinks no more: it is a pixel.
constexpr int kMostDivisor = kScreenHeight;
// Past 4 a dithered screen shrinks by a few bytes for twice the time.
constexpr int kPngLevel = 4;

int rounded_div(long numerator, long denominator) {
  return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

int ceil_div(long numerator, long denominator) {
  return static_cast<int>((numerator + denominator - 1) / denominator);
}

PictureForm symbol_form(const ChafaTermInfo* info) {
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
    return PictureForm::symbols_truecolor;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
    return PictureForm::symbols_256;
  return PictureForm::symbols_16;
}

PictureForm best_form(const ChafaTermInfo* info) {
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    return PictureForm::kitty;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return PictureForm::sixel;
  return symbol_form(info);
}

PictureForm choose_form(char** envp, TerminalChoice choice, const ChafaTermInfo* info,
                        const AskTerminal& ask) {
  const EnvironmentSays says = environment_says(envp);
  const PictureForm symbols = says.form == PictureForm::symbols_16 || !says.colour
                                  ? PictureForm::symbols_16
                                  : symbol_form(info);
  switch (choice) {
    case TerminalChoice::kitty:
      return PictureForm::kitty;
    case TerminalChoice::sixel:
      return PictureForm::sixel;
    case TerminalChoice::iterm:
      return PictureForm::iterm;
    case TerminalChoice::symbols:
      return symbols;
    case TerminalChoice::automatic:
      break;
  }
  if (says.form) return *says.form;
  if (ask) {
    const std::optional<TerminalAnswer> answer = ask();
    if (answer && answer->kitty) return PictureForm::kitty;
    if (answer && answer->sixel) return PictureForm::sixel;
    if (answer && answer->answered) return symbols;
  }
  // Nothing came back: the terminal database's word for the terminal type.
  return best_form(info);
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

PictureLayout symbol_layout(PictureLayout layout, int columns, int free_rows) {
  const int ch = layout.cell_height;
  for (int c = std::min(columns, kMostSymbolColumns);; --c) {
    layout.columns = c;
    layout.picture_width = c * layout.cell_width;
    layout.picture_height =
        std::max(rounded_div(long{layout.picture_width} * kScreenHeight, kScreenWidth), 1);
    layout.rows = ceil_div(layout.picture_height, ch);
    if (layout.rows <= free_rows || c == 1) return layout;
  }
}

}  // namespace

std::string_view picture_form_name(PictureForm form) {
  switch (form) {
    case PictureForm::kitty:
      return "kitty";
    case PictureForm::iterm:
      return "iterm";
    case PictureForm::sixel:
      return "sixel";
    case PictureForm::symbols_truecolor:
      return "symbols, true colour";
    case PictureForm::symbols_256:
      return "symbols, 256 colours";
    case PictureForm::symbols_16:
      return "symbols, 16 colours";
    case PictureForm::none:
      return "none";
  }
  return "?";
}

bool shows_pixels(PictureForm form) {
  return form == PictureForm::kitty || form == PictureForm::iterm || form == PictureForm::sixel;
}

PictureLayout picture_layout(const TerminalSize& size, PictureForm form, int text_lines) {
  PictureLayout layout;
  const int columns = std::max(size.columns, 1);
  const int rows = std::max(size.rows, 1);
  const bool reported = size.width_pixels >= columns && size.height_pixels >= rows;
  layout.cell_width = reported ? size.width_pixels / columns : kAssumedCellWidth;
  layout.cell_height = reported ? size.height_pixels / rows : kAssumedCellHeight;
  const int free_rows = std::max(rows - std::max(text_lines, 0) - 1, 1);
  if (!shows_pixels(form)) return symbol_layout(layout, columns, free_rows);

  const int cw = layout.cell_width, ch = layout.cell_height;
  const auto rows_for = [&](int height) {
    int needed = ceil_div(height, ch);
    while (form == PictureForm::sixel && needed * ch / kSixelBand * kSixelBand < height) ++needed;
    return needed;
  };
  const auto fits = [&](PixelScale scale) {
    return scale.of(kScreenWidth) <= long{columns} * cw &&
           rows_for(scale.of(kScreenHeight)) <= free_rows;
  };
  PixelScale scale{reported ? kMostScale : kMostScaleAssumed, 1};
  while (scale.times > 1 && !fits(scale)) --scale.times;
  while (scale.divided_by < kMostDivisor && !fits(scale)) ++scale.divided_by;
  layout.scale = scale;
  layout.picture_width = scale.of(kScreenWidth);
  layout.picture_height = scale.of(kScreenHeight);
  if (form == PictureForm::sixel) {
    layout.columns = std::min(ceil_div(layout.picture_width, cw), columns);
    layout.rows = rows_for(layout.picture_height);
  } else {
    // The terminal scales the picture to the cells it is given.
    layout.columns = std::clamp(rounded_div(layout.picture_width, cw), 1, columns);
    layout.rows = std::clamp(rounded_div(layout.picture_height, ch), 1, free_rows);
  }
  return layout;
}

struct TerminalPicture::Chafa {
  ChafaTermInfo* info = nullptr;
  ChafaSymbolMap* symbols = nullptr;
  ~Chafa() {
    if (symbols) chafa_symbol_map_unref(symbols);
    if (info) chafa_term_info_unref(info);
  }
};

struct TerminalPicture::Encoders {
  PngEncoder png{kPngLevel};
  std::vector<std::uint8_t> composed = std::vector<std::uint8_t>(kPixelCount);
};

TerminalPicture::TerminalPicture(char** envp, TerminalChoice choice, const AskTerminal& ask)
    : chafa_(std::make_unique<Chafa>()), encoders_(std::make_unique<Encoders>()) {
  ChafaTermDb* db = chafa_term_db_get_default();
  chafa_->info = chafa_term_db_detect(db, envp);
  // The terminal's own word for true colour; chafa heeds it for some terminal types only
  // (tmux-256color, not screen-256color; "truecolor", not "24bit").
  const std::string_view colourterm = env_value(envp, "COLORTERM");
  if ((colourterm == "truecolor" || colourterm == "24bit") &&
      !chafa_term_info_have_seq(chafa_->info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) {
    char direct_term[] = "TERM=xterm-256color";
    char* direct_env[] = {direct_term, nullptr};
    ChafaTermInfo* direct = chafa_term_db_detect(db, direct_env);
    chafa_term_info_supplement(chafa_->info, direct);
    chafa_term_info_unref(direct);
  }
  form_ = choose_form(envp, choice, chafa_->info, ask);
  chafa_->symbols = chafa_symbol_map_new();
  // The console's font has the blocks and halves, none of the finer shapes. Elsewhere wide
  // symbols take two columns and inverted ones swap the colours of a cell: both leave the rows
  // misaligned in some terminals.
  const bool console = form_ == PictureForm::symbols_16;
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

TerminalPicture::~TerminalPicture() = default;

std::string TerminalPicture::render(const ScreenModel& screen, const PictureLayout& layout) {
  if (form_ == PictureForm::none) return {};
  if (!shows_pixels(form_)) return render_symbols(screen, layout);
  const auto composed =
      std::span<std::uint8_t, kPixelCount>(encoders_->composed.data(), kPixelCount);
  screen::compose_screen(screen, nullptr, composed);
  const auto all = screen::composed_palette(screen.palette);
  const auto graphics = std::span(all).first<16>();
  std::array<SixelColour, 16> palette;
  std::transform(graphics.begin(), graphics.end(), palette.begin(), [](const Rgb8& c) {
    return SixelColour{c.red, c.green, c.blue};
  });
  std::string bytes;
  if (form_ == PictureForm::sixel) {
    // A dithered screen at twice its size is several times the bytes of a flat one: over a slow
    // link the smaller scale is the better picture.
    PixelScale scale = layout.scale;
    for (;;) {
      const int height = scale.of(kScreenHeight);
      int rows = ceil_div(height, layout.cell_height);
      while (rows * layout.cell_height / kSixelBand * kSixelBand < height) ++rows;
      bytes = sixel_image(composed, palette, scale,
                          rows * layout.cell_height / kSixelBand * kSixelBand);
      if (bytes.size() <= kSixelBudget || scale.times == 1) break;
      --scale.times;
    }
  } else {
    const auto png = encoders_->png.encode(composed, kScreenWidth, kScreenHeight, graphics);
    bytes = form_ == PictureForm::kitty ? kitty_image(png, layout.columns, layout.rows)
                                        : iterm_image(png, layout.columns, layout.rows);
  }
  bytes += '\n';
  return bytes;
}

std::string TerminalPicture::render_symbols(const ScreenModel& screen,
                                            const PictureLayout& layout) {
  std::array<std::array<std::uint8_t, 3>, 16> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb4& entry = screen.palette[i];
    colours[i] = {to_8bit(entry.red), to_8bit(entry.green), to_8bit(entry.blue)};
  }
  // The canvas is whole cells high; the screen fills its top at its own aspect and the rows
  // below it are clear, so chafa's scaling to the canvas keeps the pixels square.
  const int canvas_height = layout.rows * layout.cell_height;
  const int source_height = std::max(
      rounded_div(long{kScreenHeight} * canvas_height, layout.picture_height), kScreenHeight);
  std::vector<std::uint8_t> rgba(std::size_t{kScreenWidth} * source_height * 4, 0);
  for (std::size_t i = 0; i < kPixelCount; ++i) {
    const auto& c = colours[screen.pixels[i] & 0x0F];
    rgba[4 * i] = c[0];
    rgba[4 * i + 1] = c[1];
    rgba[4 * i + 2] = c[2];
    rgba[4 * i + 3] = 0xFF;
  }

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, layout.columns, layout.rows);
  chafa_canvas_config_set_cell_geometry(config, layout.cell_width, layout.cell_height);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
  chafa_canvas_config_set_canvas_mode(config, canvas_mode(form_));
  chafa_canvas_config_set_symbol_map(config, chafa_->symbols);
  // The screen's own colours as they are: no contrast boost, no dither over flat areas.
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);

  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), kScreenWidth,
                               source_height, kScreenWidth * 4);
  GString* printed = chafa_canvas_print(canvas, chafa_->info);
  std::string bytes(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);

  // The next line the program prints must not take the last cell's colours.
  gchar reset[CHAFA_TERM_SEQ_LENGTH_MAX];
  const gchar* end = chafa_term_info_emit_reset_attributes(chafa_->info, reset);
  bytes.append(reset, static_cast<std::size_t>(end - reset));
  bytes += '\n';
  return bytes;
}

}  // namespace zelv::hosts

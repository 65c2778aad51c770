#include "hosts/terminal/terminal_picture.hpp"

#include <chafa.h>

#include <algorithm>
#include <vector>

namespace zelv::hosts {

using screen::kPixelCount;
using screen::kScreenHeight;
using screen::kScreenWidth;
using screen::Rgb4;
using screen::ScreenModel;
using screen::to_8bit;
namespace {

// A cell of twice its width in height, when the terminal does not say.
constexpr int kDefaultCellWidth = 10;
constexpr int kDefaultCellHeight = 20;

int rounded_div(long numerator, long denominator) {
  return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

std::string_view env_value(char** envp, std::string_view name) {
  for (char** entry = envp; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=')
      return text.substr(name.size() + 1);
  }
  return {};
}

PictureForm best_form(const ChafaTermInfo* info) {
  // Asking for kitty or sixel where the detected terminal lacks them prints nothing at all.
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    return PictureForm::kitty;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) return PictureForm::sixel;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
    return PictureForm::symbols_truecolor;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
    return PictureForm::symbols_256;
  return PictureForm::symbols_16;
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

ChafaPixelMode pixel_mode(PictureForm form) {
  switch (form) {
    case PictureForm::kitty:
      return CHAFA_PIXEL_MODE_KITTY;
    case PictureForm::sixel:
      return CHAFA_PIXEL_MODE_SIXELS;
    default:
      return CHAFA_PIXEL_MODE_SYMBOLS;
  }
}

}  // namespace

std::string_view picture_form_name(PictureForm form) {
  switch (form) {
    case PictureForm::kitty:
      return "kitty";
    case PictureForm::sixel:
      return "sixel";
    case PictureForm::symbols_truecolor:
      return "symbols, true colour";
    case PictureForm::symbols_256:
      return "symbols, 256 colours";
    case PictureForm::symbols_16:
      return "symbols, 16 colours";
  }
  return "?";
}

PictureLayout picture_layout(const TerminalSize& size, PictureForm form) {
  PictureLayout layout;
  layout.cell_width = kDefaultCellWidth;
  layout.cell_height = kDefaultCellHeight;
  if (size.columns > 0 && size.rows > 0 && size.width_pixels >= size.columns &&
      size.height_pixels >= size.rows) {
    layout.cell_width = size.width_pixels / size.columns;
    layout.cell_height = size.height_pixels / size.rows;
  }
  const int ch = layout.cell_height;
  const int max_rows = std::max(size.rows - 1, 1);
  for (int columns = std::max(size.columns, 1);; --columns) {
    layout.columns = columns;
    layout.picture_height =
        std::max(rounded_div(long{columns} * layout.cell_width * kScreenHeight, kScreenWidth), 1);
    layout.rows = (layout.picture_height + ch - 1) / ch;
    while (form == PictureForm::sixel && layout.rows * ch / 6 * 6 < layout.picture_height)
      ++layout.rows;
    if (layout.rows <= max_rows || columns == 1) return layout;
  }
}

struct TerminalPicture::Chafa {
  ChafaTermInfo* info = nullptr;
  ChafaSymbolMap* symbols = nullptr;
  ~Chafa() {
    if (symbols) chafa_symbol_map_unref(symbols);
    if (info) chafa_term_info_unref(info);
  }
};

TerminalPicture::TerminalPicture(char** envp) : chafa_(std::make_unique<Chafa>()) {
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
  form_ = best_form(chafa_->info);
  chafa_->symbols = chafa_symbol_map_new();
  // Wide symbols take two columns and inverted ones swap the colours of a cell: both leave
  // the rows misaligned in some terminals.
  chafa_symbol_map_add_by_tags(
      chafa_->symbols,
      static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                   CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SEXTANT));
  chafa_symbol_map_remove_by_tags(
      chafa_->symbols,
      static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_INVERTED));
}

TerminalPicture::~TerminalPicture() = default;

std::string TerminalPicture::render(const ScreenModel& screen, const PictureLayout& layout) const {
  std::array<std::array<std::uint8_t, 3>, 16> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb4& entry = screen.palette[i];
    colours[i] = {to_8bit(entry.red), to_8bit(entry.green), to_8bit(entry.blue)};
  }
  // The canvas is whole cells high; the screen fills its top at its own aspect and the rows
  // below it are clear, so chafa's scaling to the canvas keeps the pixels square.
  int canvas_height = layout.rows * layout.cell_height;
  if (form_ == PictureForm::sixel) canvas_height = canvas_height / 6 * 6;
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
  chafa_canvas_config_set_pixel_mode(config, pixel_mode(form_));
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

  if (form_ != PictureForm::kitty && form_ != PictureForm::sixel) {
    // The next line the program prints must not take the last cell's colours.
    gchar reset[CHAFA_TERM_SEQ_LENGTH_MAX];
    const gchar* end = chafa_term_info_emit_reset_attributes(chafa_->info, reset);
    bytes.append(reset, static_cast<std::size_t>(end - reset));
  }
  bytes += '\n';
  return bytes;
}

}  // namespace zelv::hosts

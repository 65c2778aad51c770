#pragma once

// The SCREEN 8 and SCREEN 12 renderers reduce a whole source line at a time: the kind turns the
// line into per-column planes (or per-pixel levels for the carried error), and the method turns
// those into the line's two output rows. Every output pixel gets the index that reduce_and_plot
// would give it in the renderers' call order; the method, the corrections and the curve are
// chosen once per picture, through templates, so no pixel loop tests a setting.

#include <concepts>
#include <cstdint>
#include <cstring>

#include "format/dump.hpp"
#include "format/settings.hpp"
#include "render/frames.hpp"
#include "render/geometry.hpp"
#include "render/reduce.hpp"
#include "render/row_kernels.hpp"
#include "render/spread.hpp"
#include "screen/display.hpp"

namespace zelv::render::lines {

// What a kind provides for one source line of kBytesPerLine bytes, called on the kind's object so
// that a kind may carry what it needs for a picture (static members serve as well). Planes are in
// columns, each kRowStorage bytes long, of which kColumns<FixX> count; levels are per source pixel:
//   colour_planes<FixX, Curve>(source, red, green, blue)  the three 6-bit levels
//   grey_plane<FixX>(source, index)                       the plain grey index
//   grey_dither_planes<FixX>(source, quotient, remainder) L / 40 and L % 40 of the grey sum L
//   colour_levels<Curve>(source, red, green, blue)        the three 6-bit levels
template <class Kind, bool FixX, bool Curve>
concept LineKindWith = requires(const Kind& kind, const std::uint8_t* source, std::uint8_t* out) {
  { kind.template colour_planes<FixX, Curve>(source, out, out, out) } -> std::same_as<void>;
  { kind.template grey_plane<FixX>(source, out) } -> std::same_as<void>;
  { kind.template grey_dither_planes<FixX>(source, out, out) } -> std::same_as<void>;
  { kind.template colour_levels<Curve>(source, out, out, out) } -> std::same_as<void>;
};

template <class Kind>
concept LineKind = LineKindWith<Kind, false, false> && LineKindWith<Kind, false, true> &&
    LineKindWith<Kind, true, false> && LineKindWith<Kind, true, true>;

// The methods without state: each line is reduced into planes, from which its two rows are drawn.
// Carried error draws on its own (draw_carried).
template <Method M, class Kind, bool FixX, bool Curve>
struct Planes;

template <class Kind, bool FixX, bool Curve>
struct Planes<Method::ordered_dither, Kind, FixX, Curve> {
  alignas(16) std::int8_t red[kRowStorage];
  alignas(16) std::int8_t green[kRowStorage];
  alignas(16) std::int8_t blue[kRowStorage];
  void line(const Kind& kind, const std::uint8_t* source) {
    kind.template colour_planes<FixX, Curve>(source, reinterpret_cast<std::uint8_t*>(red),
                                             reinterpret_cast<std::uint8_t*>(green),
                                             reinterpret_cast<std::uint8_t*>(blue));
  }
  void row(int y, std::uint8_t* out) const { dither_row<FixX>(red, green, blue, y, out); }
};

template <class Kind, bool FixX, bool Curve>
struct Planes<Method::plain_grey, Kind, FixX, Curve> {
  alignas(16) std::uint8_t index[kRowStorage];
  void line(const Kind& kind, const std::uint8_t* source) {
    kind.template grey_plane<FixX>(source, index);
  }
  void row(int, std::uint8_t* out) const { std::memcpy(out, index, kColumns<FixX>); }
};

template <class Kind, bool FixX, bool Curve>
struct Planes<Method::dithered_grey, Kind, FixX, Curve> {
  alignas(16) std::uint8_t quotient[kRowStorage];
  alignas(16) std::int8_t remainder[kRowStorage];
  void line(const Kind& kind, const std::uint8_t* source) {
    kind.template grey_dither_planes<FixX>(source, quotient,
                                           reinterpret_cast<std::uint8_t*>(remainder));
  }
  void row(int y, std::uint8_t* out) const { grey_dither_row<FixX>(quotient, remainder, y, out); }
};

// The curve reaches only the colour methods; the grey ones are built without it.
inline constexpr bool takes_curve(Method method) {
  return method == Method::ordered_dither || method == Method::carried_error;
}

// Line by line; only rows on the screen are drawn, and lines wholly below it are not reduced.
template <Method M, LineKind Kind, bool FixX, bool Curve, class Frame>
void draw_planes(const Kind& kind, const Frame& frame, const ViewSettings& settings,
                 screen::Display& display) {
  constexpr int first_column = start_column(ScreenKind::screen8, FixX);
  Planes<M, Kind, FixX, Curve> planes;
  const bool fix_y = settings.fix_y_ratio;
  int y = 0;
  for (int n = 0; n < frame.lines; ++n) {
    if (y < screen::kScreenHeight) planes.line(kind, frame.line(n));
    for (int row = y; row < y + Frame::kRows && row < screen::kScreenHeight; ++row) {
      planes.row(row, display.row(row) + first_column);
    }
    y = Frame::next(y, n, fix_y);
    if (space_pressed(display)) return;
  }
}

// Carried error, straight into the screen rows; rows below the screen go to scratch rows, since
// they still move the accumulators.
template <LineKind Kind, bool FixX, bool Curve, class Frame>
void draw_carried(const Kind& kind, const Frame& frame, const ViewSettings& settings,
                  CarryState& carry, screen::Display& display) {
  constexpr int first_column = start_column(ScreenKind::screen8, FixX);
  Accumulators acc{carry.carry_red, carry.carry_green, carry.carry_blue};
  alignas(16) std::uint8_t below[2][kRowStorage];
  const bool fix_y = settings.fix_y_ratio;
  int y = 0;
  for (int n = 0; n < frame.lines; ++n) {
    LineLevels levels;
    kind.template colour_levels<Curve>(frame.line(n), levels.red, levels.green, levels.blue);
    std::uint8_t* upper = y < screen::kScreenHeight ? display.row(y) + first_column : below[0];
    if constexpr (Frame::kRows == 2) {
      std::uint8_t* lower =
          y + 1 < screen::kScreenHeight ? display.row(y + 1) + first_column : below[1];
      carry_line<FixX>(levels, acc, upper, lower);
    } else {
      carry_row<FixX>(levels, acc, upper);
    }
    carry = {static_cast<std::int16_t>(acc.red), static_cast<std::int16_t>(acc.green),
             static_cast<std::int16_t>(acc.blue)};
    y = Frame::next(y, n, fix_y);
    if (space_pressed(display)) return;
  }
}

// A switch read once per picture becomes a template argument of f.
template <class F>
void with_flag(bool flag, F&& f) {
  if (flag) {
    f.template operator()<true>();
  } else {
    f.template operator()<false>();
  }
}

template <Method M, LineKind Kind, bool FixX, bool Curve, class Frame>
void draw(const Kind& kind, const Frame& frame, const ViewSettings& settings, CarryState& carry,
          screen::Display& display) {
  if constexpr (M == Method::carried_error) {
    draw_carried<Kind, FixX, Curve>(kind, frame, settings, carry, display);
  } else {
    draw_planes<M, Kind, FixX, Curve>(kind, frame, settings, display);
  }
}

template <Method M, LineKind Kind, class Frame>
void draw_method(const Kind& kind, const Frame& frame, const ViewSettings& settings,
                 CarryState& carry, screen::Display& display) {
  with_flag(settings.fix_x_ratio, [&]<bool FixX>() {
    if constexpr (takes_curve(M)) {
      with_flag(curve_applies(settings), [&]<bool Curve>() {
        draw<M, Kind, FixX, Curve>(kind, frame, settings, carry, display);
      });
    } else {
      draw<M, Kind, FixX, false>(kind, frame, settings, carry, display);
    }
  });
}

// `frame`: a SinglePage or InterlacedPages of 256-byte lines.
template <LineKind Kind, class Frame>
void draw_picture(const Kind& kind, const Frame& frame, const ViewSettings& settings,
                  CarryState& carry, screen::Display& display) {
  switch (method_of(settings)) {
    case Method::ordered_dither:
      return draw_method<Method::ordered_dither, Kind>(kind, frame, settings, carry, display);
    case Method::carried_error:
      return draw_method<Method::carried_error, Kind>(kind, frame, settings, carry, display);
    case Method::plain_grey:
      return draw_method<Method::plain_grey, Kind>(kind, frame, settings, carry, display);
    case Method::dithered_grey:
      return draw_method<Method::dithered_grey, Kind>(kind, frame, settings, carry, display);
  }
}

}  // namespace zelv::render::lines

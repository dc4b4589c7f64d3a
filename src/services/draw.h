#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "services/numeric.h"
#include "services/screen.h"

namespace ripple {

// A single-precision coordinate as the drawing primitives take it: rounded
// to nearest, ties to even, as a 32-bit integer whose low 16 bits are the
// coordinate. A NaN, or a value whose rounding does not fit in 32 bits, is
// an invalid operation of the floating-point unit and ends the program with
// error 6.
inline std::int16_t ToPixelCoordinate(float value);

// The three primitives. Everything is clipped to the 640x480 screen;
// off-screen points are not errors. Each needs the graphics mode (error 5).
inline void SetPixel(ScreenState& screen, float x, float y, std::int16_t colour);
void DrawLine(ScreenState& screen, float x1, float y1, float x2, float y2, std::int16_t colour);
// DrawLine with its end points given as the pixel coordinates
// ToPixelCoordinate makes of them, for a caller that keeps those: the same
// pixels.
void DrawLineBetween(ScreenState& screen, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                     std::int16_t y2, std::int16_t colour);
void FillBox(ScreenState& screen, std::int16_t x1, std::int16_t y1, std::int16_t x2,
             std::int16_t y2, std::int16_t colour);
// DrawLineBetween for a caller whose lines are mostly down one column or
// one column across with both ends on the screen, as the trace's bar and
// curve are: those are stored here, folded into the caller, without the
// clipping and the general steps; any other line is DrawLineBetween's. The
// same pixels.
inline void DrawNarrowLineBetween(ScreenState& screen, std::int16_t x1, std::int16_t y1,
                                  std::int16_t x2, std::int16_t y2, std::int16_t colour);

// A pixel write on a point already known to be on the screen. It keeps the
// text record honest: a cell painted over no longer holds its character.
inline void WritePixel(ScreenState& screen, int x, int y, std::uint8_t colour);

// WritePixel in two halves, for a caller that paints a span of one column
// in a row and nothing else meanwhile: the cells under rows top..bottom
// of column x forget their character once, then each pixel of the span is
// a plain store. The result is that of WritePixel for every pixel.
inline void ForgetColumnCells(ScreenState& screen, int x, int top, int bottom);
inline void StorePixel(ScreenState& screen, int x, int y, std::uint8_t colour);

// Colours are 4-bit indices; the plane hardware keeps only the low bits.
inline std::uint8_t ColourIndex(std::int16_t colour) {
  return static_cast<std::uint8_t>(colour & 0x0F);
}

// ToPixelCoordinate for the values that RoundSmallSingle cannot take.
std::int16_t ToWidePixelCoordinate(float value);

inline std::int16_t ToPixelCoordinate(float value) {
  if (!(std::fabs(value) < kSmallSingleLimit)) return ToWidePixelCoordinate(value);
  const auto whole = static_cast<std::int32_t>(RoundSmallSingle(value));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(whole & 0xFFFF));
}

// Called for every pixel of the field, so the whole of it is inline.
inline void SetPixel(ScreenState& screen, float x, float y, std::int16_t colour) {
  RequireGraphicsMode(screen);
  const int px = ToPixelCoordinate(x);
  const int py = ToPixelCoordinate(y);
  if (px < 0 || px >= kScreenWidth || py < 0 || py >= kScreenHeight) return;
  WritePixel(screen, px, py, ColourIndex(colour));
}

inline void StorePixel(ScreenState& screen, int x, int y, std::uint8_t colour) {
  screen.surface[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
}

inline void ForgetColumnCells(ScreenState& screen, int x, int top, int bottom) {
  for (int row = top / kCellHeight; row <= bottom / kCellHeight; ++row) {
    screen.cell_text[static_cast<std::size_t>(row * kTextColumns + x / kCellWidth)] = 0;
  }
}

inline void WritePixel(ScreenState& screen, int x, int y, std::uint8_t colour) {
  StorePixel(screen, x, y, colour);
  ForgetColumnCells(screen, x, y, y);
}

namespace draw_detail {

// Rows top .. bottom of column x, all on the screen, in one colour.
inline void StoreColumnRun(ScreenState& screen, int x, int top, int bottom, std::uint8_t colour) {
  std::uint8_t* pixel = &screen.surface[static_cast<std::size_t>(top * kScreenWidth + x)];
  for (int y = top; y <= bottom; ++y, pixel += kScreenWidth) *pixel = colour;
  ForgetColumnCells(screen, x, top, bottom);
}

}  // namespace draw_detail

inline void DrawNarrowLineBetween(ScreenState& screen, std::int16_t x1, std::int16_t y1,
                                  std::int16_t x2, std::int16_t y2, std::int16_t colour) {
  const auto on_screen = [](int x, int y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
  };
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (x2 - x1 > 1 || !on_screen(x1, y1) || !on_screen(x2, y2)) {
    DrawLineBetween(screen, x1, y1, x2, y2, colour);
    return;
  }
  RequireGraphicsMode(screen);
  const std::uint8_t index = ColourIndex(colour);
  if (x1 == x2) {
    draw_detail::StoreColumnRun(screen, x1, std::min(y1, y2), std::max(y1, y2), index);
    return;
  }
  if (y1 == y2) {
    WritePixel(screen, x1, y1, index);
    WritePixel(screen, x2, y2, index);
    return;
  }
  // One column across: the first ceil(n / 4) of the line's n + 1 rows in
  // the first column, the rest in the second, as the quarter-pixel rule
  // steps it.
  const int n = std::abs(y2 - y1);
  const int s = y2 > y1 ? 1 : -1;
  const int step = (n + 3) / 4;
  const int last_first = y1 + s * (step - 1);
  const int first_second = y1 + s * step;
  draw_detail::StoreColumnRun(screen, x1, std::min<int>(y1, last_first),
                              std::max<int>(y1, last_first), index);
  draw_detail::StoreColumnRun(screen, x2, std::min<int>(first_second, y2),
                              std::max<int>(first_second, y2), index);
}

}  // namespace ripple

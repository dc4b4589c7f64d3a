#include "services/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "services/runtime_error.h"
#include "services/screen.h"

namespace ripple {

namespace {

constexpr int kRight = kScreenWidth - 1;
constexpr int kBottom = kScreenHeight - 1;

struct Point {
  std::int64_t x;
  std::int64_t y;
};

enum Outcode : unsigned { kLeftOf = 1, kRightOf = 2, kAbove = 4, kBelow = 8 };

unsigned OutcodeOf(Point p) {
  unsigned code = 0;
  if (p.x < 0) code |= kLeftOf;
  if (p.x > kRight) code |= kRightOf;
  if (p.y < 0) code |= kAbove;
  if (p.y > kBottom) code |= kBelow;
  return code;
}

// The exact quotient rounded to the nearest integer, halves away from zero.
std::int64_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
  const bool negative = (numerator < 0) != (denominator < 0);
  const std::int64_t n = std::llabs(numerator);
  const std::int64_t d = std::llabs(denominator);
  const std::int64_t magnitude = (2 * n + d) / (2 * d);
  return negative ? -magnitude : magnitude;
}

// Cohen-Sutherland against the screen. With 16-bit end points every product
// fits easily in 64 bits. Each pass moves one end point onto an edge; the
// rounding cannot make a line cycle, but the bound keeps that a certainty.
bool ClipToScreen(Point& p1, Point& p2) {
  for (int pass = 0; pass < 16; ++pass) {
    const unsigned code1 = OutcodeOf(p1);
    const unsigned code2 = OutcodeOf(p2);
    if ((code1 | code2) == 0) return true;
    if ((code1 & code2) != 0) return false;
    Point& p = code1 != 0 ? p1 : p2;
    const Point q = code1 != 0 ? p2 : p1;
    const unsigned code = code1 != 0 ? code1 : code2;
    const unsigned edge_bit = code & (~code + 1);
    if (edge_bit == kLeftOf || edge_bit == kRightOf) {
      const std::int64_t e = edge_bit == kLeftOf ? 0 : kRight;
      p.y += RoundedQuotient((q.y - p.y) * (e - p.x), q.x - p.x);
      p.x = e;
    } else {
      const std::int64_t e = edge_bit == kAbove ? 0 : kBottom;
      p.x += RoundedQuotient((q.x - p.x) * (e - p.y), q.y - p.y);
      p.y = e;
    }
  }
  return false;
}

// The nearest whole number, ties to even: below 2^23 the sum with 2^23
// keeps no fraction bits, so the addition rounds the fraction away in the
// installed mode (nearest, ties to even) and the subtraction is exact; from
// 2^23 on every single is whole already.
float NearestWhole(float value) {
  constexpr float kWholeFrom = 8388608.0f;  // 2^23
  const float magnitude = std::fabs(value);
  if (!(magnitude < kWholeFrom)) return value;
  const float rounded = (magnitude + kWholeFrom) - kWholeFrom;
  return value < 0.0f ? -rounded : rounded;
}

}  // namespace

std::int16_t ToWidePixelCoordinate(float value) {
  const float rounded = NearestWhole(value);
  if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f)) Fail(ErrorCode::kOverflow);
  const auto whole = static_cast<std::int32_t>(rounded);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(whole & 0xFFFF));
}

void FillBox(ScreenState& screen, std::int16_t x1, std::int16_t y1, std::int16_t x2,
             std::int16_t y2, std::int16_t colour) {
  RequireGraphicsMode(screen);
  const int left = std::max<int>(std::min(x1, x2), 0);
  const int right = std::min<int>(std::max(x1, x2), kRight);
  const int top = std::max<int>(std::min(y1, y2), 0);
  const int bottom = std::min<int>(std::max(y1, y2), kBottom);
  if (left > right || top > bottom) return;
  const std::uint8_t index = ColourIndex(colour);
  if (left == 0 && right == kRight) {
    // Whole rows are one run of the surface.
    std::fill(screen.surface.begin() + top * kScreenWidth,
              screen.surface.begin() + (bottom + 1) * kScreenWidth, index);
  } else {
    for (int y = top; y <= bottom; ++y) {
      std::fill(screen.surface.begin() + y * kScreenWidth + left,
                screen.surface.begin() + y * kScreenWidth + right + 1, index);
    }
  }
  for (int row = top / kCellHeight; row <= bottom / kCellHeight; ++row) {
    std::fill(screen.cell_text.begin() + row * kTextColumns + left / kCellWidth,
              screen.cell_text.begin() + row * kTextColumns + right / kCellWidth + 1, 0);
  }
}

void DrawLine(ScreenState& screen, float x1, float y1, float x2, float y2, std::int16_t colour) {
  RequireGraphicsMode(screen);
  const std::int16_t ax = ToPixelCoordinate(x1);
  const std::int16_t ay = ToPixelCoordinate(y1);
  const std::int16_t bx = ToPixelCoordinate(x2);
  const std::int16_t by = ToPixelCoordinate(y2);
  DrawLineBetween(screen, ax, ay, bx, by, colour);
}

void DrawLineBetween(ScreenState& screen, std::int16_t ax, std::int16_t ay, std::int16_t bx,
                     std::int16_t by, std::int16_t colour) {
  RequireGraphicsMode(screen);
  Point p1{ax, ay};
  Point p2{bx, by};
  if (!ClipToScreen(p1, p2)) return;
  if (p1.x > p2.x) std::swap(p1, p2);
  const std::uint8_t index = ColourIndex(colour);
  const int start_x = static_cast<int>(p1.x);
  const int start_y = static_cast<int>(p1.y);
  const int d = static_cast<int>(p2.x - p1.x);
  const int n = static_cast<int>(std::llabs(p2.y - p1.y));
  const int s = p2.y >= p1.y ? 1 : -1;
  // Rows first .. last of the line down column x, in one colour: the text
  // cells under them are forgotten once for the whole run, which leaves
  // what forgetting them pixel by pixel leaves.
  const auto run = [&](int x, int first, int last) {
    if (first > last) return;
    for (int j = first; j <= last; ++j) StorePixel(screen, x, start_y + s * j, index);
    ForgetColumnCells(screen, x, std::min(start_y + s * first, start_y + s * last),
                      std::max(start_y + s * first, start_y + s * last));
  };
  // A quarter-pixel threshold: the line steps sideways as soon as the ideal
  // line lies a quarter pixel beyond the current row (or column).
  if (d == 0) {
    run(start_x, 0, n);
  } else if (n == 0) {
    // Along one row: (3d) / (4d) is 0 for every pixel.
    for (int i = 0; i <= d; ++i) WritePixel(screen, start_x + i, start_y, index);
  } else if (d > n) {
    for (int i = 0; i <= d; ++i) {
      WritePixel(screen, start_x + i, start_y + s * ((4 * n * i + 3 * d) / (4 * d)), index);
    }
  } else if (d == 1) {
    // One column across, as the trace's curve always is: (4j + 3n) / 4n is
    // 1 from the first row with 4j >= n on, and 0 before it. So the line is
    // two runs down two columns, rows j < step in the first and the rest in
    // the second.
    const int step = (n + 3) / 4;
    run(start_x, 0, step - 1);
    run(start_x + 1, step, n);
  } else {
    for (int j = 0; j <= n; ++j) {
      WritePixel(screen, start_x + (4 * d * j + 3 * n) / (4 * n), start_y + s * j, index);
    }
  }
}

}  // namespace ripple

#pragma once

// A slow, independent statement of the drawing rules: which pixels SetPixel,
// DrawLine and FillBox write, worked out with plain 64-bit arithmetic from
// the closed forms, never from the incremental stepping.
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ripple::fuzz {

struct Pixel {
  int x;
  int y;
};

// Nearest, ties to even, as a 32-bit integer whose low 16 bits are kept;
// nothing when the value is a NaN or its rounding does not fit in 32 bits.
inline std::optional<std::int16_t> ReferenceCoordinate(float value) {
  if (std::isnan(value) || std::isinf(value)) return std::nullopt;
  const double exact = value;  // every float is a double
  const double below = std::floor(exact);
  const double fraction = exact - below;  // exact: below and exact share the exponent range
  double rounded = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return std::nullopt;
  const auto whole = static_cast<std::int64_t>(rounded);
  std::int64_t low = whole & 0xFFFF;
  if (low >= 0x8000) low -= 0x10000;
  return static_cast<std::int16_t>(low);
}

inline bool OnScreen(std::int64_t x, std::int64_t y) {
  return x >= 0 && x <= 639 && y >= 0 && y <= 479;
}

// q = numerator / denominator rounded to nearest, halves away from zero,
// by comparing twice the remainder with the divisor.
inline std::int64_t RoundHalfAwayFromZero(std::int64_t numerator, std::int64_t denominator) {
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  const std::int64_t magnitude = numerator < 0 ? -numerator : numerator;
  std::int64_t quotient = magnitude / denominator;
  if (2 * (magnitude % denominator) >= denominator) ++quotient;
  return numerator < 0 ? -quotient : quotient;
}

// Cohen-Sutherland on the screen rectangle, one end point moved per pass;
// false when the line misses the screen.
inline bool ReferenceClip(std::int64_t& x1, std::int64_t& y1, std::int64_t& x2, std::int64_t& y2) {
  const auto outcode = [](std::int64_t x, std::int64_t y) {
    return (x < 0 ? 1 : 0) | (x > 639 ? 2 : 0) | (y < 0 ? 4 : 0) | (y > 479 ? 8 : 0);
  };
  // Each pass puts one end on an edge it stays behind; a handful suffice,
  // and a thousand show a cycle as a mismatch rather than a hang.
  for (int pass = 0; pass < 1000; ++pass) {
    const int code1 = outcode(x1, y1);
    const int code2 = outcode(x2, y2);
    if (code1 == 0 && code2 == 0) return true;
    if ((code1 & code2) != 0) return false;
    const bool first = code1 != 0;
    std::int64_t& px = first ? x1 : x2;
    std::int64_t& py = first ? y1 : y2;
    const std::int64_t qx = first ? x2 : x1;
    const std::int64_t qy = first ? y2 : y1;
    const int code = first ? code1 : code2;
    if ((code & 3) != 0) {
      const std::int64_t edge = (code & 1) != 0 ? 0 : 639;
      py += RoundHalfAwayFromZero((qy - py) * (edge - px), qx - px);
      px = edge;
    } else {
      const std::int64_t edge = (code & 4) != 0 ? 0 : 479;
      px += RoundHalfAwayFromZero((qx - px) * (edge - py), qy - py);
      py = edge;
    }
  }
  return false;
}

// The pixels of a line between two pixel coordinates: vertical, shallow with
// one pixel per column, steep with one per row, each on the quarter-pixel
// rule floor((4N i + 3D) / 4D).
inline std::vector<Pixel> ReferenceLinePixels(std::int16_t ax, std::int16_t ay, std::int16_t bx,
                                              std::int16_t by) {
  std::int64_t x1 = ax, y1 = ay, x2 = bx, y2 = by;
  std::vector<Pixel> pixels;
  if (!ReferenceClip(x1, y1, x2, y2)) return pixels;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const std::int64_t d = x2 - x1;
  const std::int64_t n = y2 >= y1 ? y2 - y1 : y1 - y2;
  const std::int64_t s = y2 >= y1 ? 1 : -1;
  const auto add = [&pixels](std::int64_t x, std::int64_t y) {
    pixels.push_back(Pixel{static_cast<int>(x), static_cast<int>(y)});
  };
  if (d == 0) {
    for (std::int64_t j = 0; j <= n; ++j) add(x1, y1 + s * j);
  } else if (d > n) {
    for (std::int64_t i = 0; i <= d; ++i) add(x1 + i, y1 + s * ((4 * n * i + 3 * d) / (4 * d)));
  } else {
    for (std::int64_t j = 0; j <= n; ++j) add(x1 + (4 * d * j + 3 * n) / (4 * n), y1 + s * j);
  }
  return pixels;
}

}  // namespace ripple::fuzz

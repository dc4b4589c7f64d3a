#pragma once

#include <cstdint>

#include "display/machine.h"
#include "display/trace.h"
#include "services/draw.h"
#include "services/numeric.h"

namespace ripple {

// Turns FieldCos of the pixel (x, y) into one of the sixteen greys, with a
// 2x2 ordered dither and a small random jitter, and plots it; on the
// source row it also draws that column of the cross-section trace. It runs
// for every pixel of the field, so it is inline, like SetPixel.
inline void ShadePixel(Machine& machine);

namespace shading {

// The 2x2 ordered dither, in the order the candidates are formed.
inline constexpr float kDitherOffsets[4] = {-0.375f, -0.125f, 0.125f, 0.375f};
inline constexpr int kOddOdd = 0;    // -0.375
inline constexpr int kEvenEven = 1;  // -0.125
inline constexpr int kEvenOdd = 2;   // +0.125
inline constexpr int kOddEven = 3;   // +0.375
inline constexpr float kNoiseScale = 0.3f;

inline int DitherChoice(std::int32_t x, std::int32_t y) {
  const bool x_odd = Remainder32(x, 2) != 0;
  const bool y_odd = Remainder32(y, 2) != 0;
  if (x_odd) return y_odd ? kOddOdd : kOddEven;
  return y_odd ? kEvenOdd : kEvenEven;
}

// R1 x 0.3 - R2 x 0.3 + level, evaluated in double and stored as a single,
// gives the single the extended evaluation gives. Both products (24 by 24
// bits, multiples of 2^-49) and their difference are exact in double, and
// the level is a multiple of 2^-27 (a single of at least 2^-4 plus a dither
// offset, rounded to single), so the sum is exact in double too while it
// stays below 16 in magnitude: one rounding to single on either route.
// Beyond that the two routes may part in the last place, but any such
// level is clamped to 15 or 0 before it is used. A finite level moved by
// less than 0.3 cannot overflow.
inline float JitteredLevel(float r1, float r2, float level) {
  const double sum = static_cast<double>(r1) * kNoiseScale - static_cast<double>(r2) * kNoiseScale +
                     static_cast<double>(level);
  return static_cast<float>(sum);
}

}  // namespace shading

inline void ShadePixel(Machine& machine) {
  using namespace shading;
  DisplayState& d = machine.display;
  ShadeValues& shade = d.shade;
  const std::int32_t x = d.x;
  const std::int32_t y = d.y;
  // Each step is one operation on singles, rounded to single when stored:
  // plain single arithmetic (StoreSingle). An overflow at any step would
  // carry on as an infinity (or a NaN) to ShadeLevel, so checking that one
  // refuses exactly what checking every step refuses; and a finite level
  // plus an offset below 1 cannot overflow.
  shade.s = static_cast<float>(-d.field.field_cos);
  shade.s = 3.0f * shade.s;
  shade.s = shade.s + 1.0f;
  float level = StoreSingle(shade.s * 7.5f);
  for (int k = 0; k < 4; ++k) shade.candidates[k] = level + kDitherOffsets[k];
  // The chosen candidate is formed again rather than read back: the same
  // single, without the wait for the store.
  level = level + kDitherOffsets[DitherChoice(x, y)];

  // Two draws, the first always the term that is added.
  const float r1 = NextRandom(machine.random);
  const float r2 = NextRandom(machine.random);
  level = JitteredLevel(r1, r2, level);

  if (level > 15.0f) level = 15.0f;
  if (level < 0.0f) level = 0.0f;
  shade.shade_level = level;
  // Clamped, the level is a number from 0 to 15, so RoundToInt16 is the
  // plain rounding of a small single.
  shade.colour = static_cast<std::int16_t>(RoundSmallSingle(level));
  SetPixel(machine.screen, static_cast<float>(x), static_cast<float>(y), shade.colour);

  if (y == d.scene.source_y) DrawTraceColumn(machine.screen, d);
}

}  // namespace ripple

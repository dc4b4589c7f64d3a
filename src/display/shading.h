#pragma once

#include <cstdint>

#include "display/display_state.h"
#include "services/numeric.h"

namespace ripple {

struct Machine;

// Turns FieldCos of the pixel (x, y) into one of the sixteen greys, with a
// 2x2 ordered dither and a small random jitter, and plots it with
// SetPixel; on the source row it also draws that column of the
// cross-section trace.
void ShadePixel(Machine& machine);

// The dither offset of the pixel (x, y), chosen by the parity of each.
inline float DitherOffset(std::int32_t x, std::int32_t y);

// The shading of one pixel up to its colour, from FieldCos and the pixel's
// dither offset: the level, the chosen candidate, the two draws and the
// jitter, the clamp and the rounding. It runs for every pixel of the
// field, so it is inline; ShadePixel and the tabulated field both use it.
inline std::int16_t ShadeColour(ShadeValues& shade, RandomState& random, double field_cos,
                                float dither_offset);

// The first step of the shading: -FieldCos rounded to single. Everything
// after it reads only this single, so a table of it stands for FieldCos.
inline float ShadeStart(double field_cos) {
  return static_cast<float>(-field_cos);
}

// ShadeColour from that first single on.
inline std::int16_t ShadeColourFromStart(ShadeValues& shade, RandomState& random, float shade_start,
                                         float dither_offset);

namespace shading {

// The 2x2 ordered dither, in the order the candidates are formed.
inline constexpr float kDitherOffsets[4] = {-0.375f, -0.125f, 0.125f, 0.375f};
inline constexpr int kOddOdd = 0;    // -0.375
inline constexpr int kEvenEven = 1;  // -0.125
inline constexpr int kEvenOdd = 2;   // +0.125
inline constexpr int kOddEven = 3;   // +0.375
inline constexpr float kNoiseScale = 0.3f;
// 0.3 as a single, times 2^-24: the jitter of one step of the generator.
inline constexpr double kNoiseStep = static_cast<double>(kNoiseScale) / 16777216.0;

inline int DitherChoice(std::int32_t x, std::int32_t y) {
  const bool x_odd = Remainder32(x, 2) != 0;
  const bool y_odd = Remainder32(y, 2) != 0;
  if (x_odd) return y_odd ? kOddOdd : kOddEven;
  return y_odd ? kEvenOdd : kEvenEven;
}

// Draws R1, then R2, and gives R1 x 0.3 - R2 x 0.3 + level stored as a
// single, the single the extended evaluation gives.
//
// Each draw is the generator's new state k over 2^24, so the two products
// and their difference are (k1 - k2) x 0.3 x 2^-24: 25 bits by 24, exact
// in double, and formed here from the states in one product. The level is
// a multiple of 2^-27 (a single of at least 2^-4 plus a dither offset,
// rounded to single), so the sum is exact in double too while it stays
// below 16 in magnitude: one rounding to single on either route. Beyond
// that the two routes may part in the last place, but any such level is
// clamped to 15 or 0 before it is used. A finite level moved by less than
// 0.3 cannot overflow.
inline float JitteredLevel(RandomState& random, float level) {
  NextRandom(random);  // R1 = k1 / 2^24
  const auto k1 = static_cast<std::int32_t>(random.value);
  NextRandom(random);  // R2 = k2 / 2^24
  const auto k2 = static_cast<std::int32_t>(random.value);
  const double jitter = static_cast<double>(k1 - k2) * kNoiseStep;
  return static_cast<float>(jitter + static_cast<double>(level));
}

}  // namespace shading

inline float DitherOffset(std::int32_t x, std::int32_t y) {
  return shading::kDitherOffsets[shading::DitherChoice(x, y)];
}

inline std::int16_t ShadeColour(ShadeValues& shade, RandomState& random, double field_cos,
                                float dither_offset) {
  return ShadeColourFromStart(shade, random, ShadeStart(field_cos), dither_offset);
}

inline std::int16_t ShadeColourFromStart(ShadeValues& shade, RandomState& random, float shade_start,
                                         float dither_offset) {
  using namespace shading;
  // Each step is one operation on singles, rounded to single when stored:
  // plain single arithmetic (StoreSingle). An overflow at any step would
  // carry on as an infinity (or a NaN) to ShadeLevel, so checking that one
  // refuses exactly what checking every step refuses; and a finite level
  // plus an offset below 1 cannot overflow.
  shade.s = shade_start;
  shade.s = 3.0f * shade.s;
  shade.s = shade.s + 1.0f;
  float level = StoreSingle(shade.s * 7.5f);
  for (int k = 0; k < 4; ++k) shade.candidates[k] = level + kDitherOffsets[k];
  // The chosen candidate is formed again rather than read back: the same
  // single, without the wait for the store.
  level = JitteredLevel(random, level + dither_offset);

  // The clamps in the form of the processor's minimum and maximum, which
  // keep the same value for every level the jitter can give (never a NaN,
  // never -0: the jitter of two equal draws is +0).
  level = 15.0f < level ? 15.0f : level;
  level = 0.0f > level ? 0.0f : level;
  shade.shade_level = level;
  // Clamped, the level is a number from 0 to 15, so RoundToInt16 is the
  // plain rounding of a small single.
  shade.colour = static_cast<std::int16_t>(RoundSmallSingle(level));
  return shade.colour;
}

}  // namespace ripple

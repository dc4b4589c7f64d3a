#include "display/shading.h"

#include "display/machine.h"
#include "display/trace.h"
#include "services/draw.h"
#include "services/numeric.h"

namespace ripple {

namespace {

// The 2x2 ordered dither, in the order the candidates are formed.
constexpr float kDitherOffsets[4] = {-0.375f, -0.125f, 0.125f, 0.375f};
constexpr int kOddOdd = 0;    // -0.375
constexpr int kEvenEven = 1;  // -0.125
constexpr int kEvenOdd = 2;   // +0.125
constexpr int kOddEven = 3;   // +0.375
constexpr float kNoiseScale = 0.3f;

int DitherChoice(std::int32_t x, std::int32_t y) {
  const bool x_odd = Remainder32(x, 2) != 0;
  const bool y_odd = Remainder32(y, 2) != 0;
  if (x_odd) return y_odd ? kOddOdd : kOddEven;
  return y_odd ? kEvenOdd : kEvenEven;
}

}  // namespace

void ShadePixel(Machine& machine) {
  DisplayState& d = machine.display;
  ShadeValues& shade = d.shade;
  // Each step is one operation on singles, rounded to single when stored.
  shade.s = RoundToSingle(-static_cast<Extended>(d.field.field_cos));
  shade.s = RoundToSingle(3.0f * static_cast<Extended>(shade.s));
  shade.s = RoundToSingle(static_cast<Extended>(shade.s) + 1.0f);
  shade.shade_level = RoundToSingle(static_cast<Extended>(shade.s) * 7.5f);
  for (int k = 0; k < 4; ++k) {
    shade.candidates[k] =
        RoundToSingle(static_cast<Extended>(shade.shade_level) + kDitherOffsets[k]);
  }
  shade.shade_level = shade.candidates[DitherChoice(d.x, d.y)];

  // Two draws, the first always the term that is added. The products and
  // their difference are exact in extended; the sum rounds once to single.
  const float r1 = NextRandom(machine.random);
  const float r2 = NextRandom(machine.random);
  shade.shade_level = RoundToSingle(static_cast<Extended>(r1) * kNoiseScale -
                                    static_cast<Extended>(r2) * kNoiseScale + shade.shade_level);

  if (shade.shade_level > 15.0f) shade.shade_level = 15.0f;
  if (shade.shade_level < 0.0f) shade.shade_level = 0.0f;
  shade.colour = RoundToInt16(shade.shade_level);
  SetPixel(machine.screen, static_cast<float>(d.x), static_cast<float>(d.y), shade.colour);

  if (d.y == d.scene.source_y) DrawTraceColumn(machine.screen, d);
}

}  // namespace ripple

#pragma once

#include <cstdint>

#include "display/display_state.h"
#include "services/numeric.h"

namespace ripple {

// The shading of one column of the tabulated field with the generator run
// in lanes: every pixel of the column draws two numbers, so the states a
// pixel draws are known from the column's first state by jumping ahead
// (k steps of the generator are one multiply and one add, with their own
// constants), and the pixels no longer wait for each other. The colours,
// the generator's state after the column and the shading values of its last
// pixel are those of ShadeColourFromStart run down the column in order.
//
// shade_start holds the first single of each of the column's `rows` pixels,
// top row first; dither the offsets of the even and the odd rows. Gives
// false, with nothing changed, when a level of the column is not a finite
// single: the pixel-by-pixel loop then stops at the pixel it must.
bool ShadeColumnInLanes(const float* shade_start, std::int32_t rows, const float dither[2],
                        RandomState& random, ShadeValues& shade, std::uint8_t* colours);

// The most rows a column may have.
inline constexpr std::int32_t kMaxLaneRows = 480;

}  // namespace ripple

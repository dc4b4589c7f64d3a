#include "display/column_lanes.h"

#include "display/column_lanes_kernel.h"
#include "display/shading.h"
#include "services/bit_cast.h"

namespace ripple {

namespace lanes {

namespace {

// The level of a row as ShadeColourFromStart forms it from the row's first
// single, plus the row's dither offset.
float DitheredLevel(float shade_start, float dither_offset) {
  float s = 3.0f * shade_start;
  s = s + 1.0f;
  s = s * 7.5f;
  return s + dither_offset;
}

// A row's colour index from its finite dithered level and its two draws.
// The clamps are written as the processor's minimum and maximum take their
// operands (the first when it compares below, else the second): the upper
// clamp first, then the lower, as the shading orders them. Here they follow
// the rounding instead of preceding it, which gives the same whole number:
// RoundSmallSingle is two additions, each never decreasing, so it keeps the
// order of levels, and it leaves 0 and 15 as they are; a level beyond a
// clamp rounds to beyond it or onto it, and one between them rounds to
// between them. The level is never a NaN here, and the colour index cannot
// tell -0 from +0.
std::uint8_t ShadeRow(float level, std::uint32_t first, std::uint32_t second) {
  const auto draws = static_cast<std::int32_t>(first) - static_cast<std::int32_t>(second);
  const double jitter = static_cast<double>(draws) * shading::kNoiseStep;
  float rounded = RoundSmallSingle(static_cast<float>(jitter + static_cast<double>(level)));
  rounded = 15.0f < rounded ? 15.0f : rounded;
  rounded = 0.0f > rounded ? 0.0f : rounded;
  return static_cast<std::uint8_t>(static_cast<std::int32_t>(rounded) & 0x0F);
}

}  // namespace

bool ShadeColoursPortable(ColumnStarts starts, std::int32_t rows, const float dither[2],
                          std::uint32_t first_state, std::uint8_t* colours) {
  // An offset below 1 takes no finite level past the largest single, and
  // leaves an infinity or a NaN one, so the dithered level is finite
  // exactly when every step of the level is.
  std::uint32_t not_finite = 0;
  for (std::int32_t y = 0; y < rows; ++y) {
    const auto row = static_cast<std::size_t>(y);
    const float level =
        DitheredLevel(starts.shade_start_of_entry[starts.entry_of_row[row]], dither[y & 1]);
    const auto bits = BitCast<std::uint32_t>(level);
    not_finite |= static_cast<std::uint32_t>((bits & 0x7F800000u) == 0x7F800000u);
    const std::uint32_t first =
        (kFirstDraws.multiplier[row] * first_state + kFirstDraws.increment[row]) &
        RandomState::kMask;
    colours[row] = ShadeRow(level, first, Apply(kOneStep, first));
  }
  return not_finite == 0;
}

}  // namespace lanes

bool LaneKernelRuns(LaneKernel kernel) {
  switch (kernel) {
    case LaneKernel::kPortable:
      return true;
    case LaneKernel::kAvx2:
#if RIPPLE_LANES_AVX2
      return __builtin_cpu_supports("avx2") != 0;
#else
      return false;
#endif
  }
  return false;
}

LaneKernel FastestLaneKernel() {
  static const LaneKernel fastest =
      LaneKernelRuns(LaneKernel::kAvx2) ? LaneKernel::kAvx2 : LaneKernel::kPortable;
  return fastest;
}

bool ShadeColumnInLanes(ColumnStarts starts, std::int32_t rows, const float dither[2],
                        RandomState& random, ShadeValues& shade, std::uint8_t* colours,
                        LaneKernel kernel) {
  if (rows <= 0 || rows > kMaxLaneRows) return false;
  lanes::ShadeColoursKernel shade_colours = lanes::ShadeColoursPortable;
#if RIPPLE_LANES_AVX2
  if (kernel == LaneKernel::kAvx2) shade_colours = lanes::ShadeColoursAvx2;
#endif
  if (!shade_colours(starts, rows, dither, random.value, colours)) return false;
  // The last pixel once more in order, from the state before its draws (R2
  // of the row above), for the shading values it leaves behind and the
  // state after the column.
  const auto last = static_cast<std::size_t>(rows - 1);
  if (last > 0) {
    const std::uint32_t above = (lanes::kFirstDraws.multiplier[last - 1] * random.value +
                                 lanes::kFirstDraws.increment[last - 1]) &
                                RandomState::kMask;
    random.value = lanes::Apply(lanes::kOneStep, above);
  }
  ShadeColourFromStart(shade, random, starts.shade_start_of_entry[starts.entry_of_row[last]],
                       dither[last & 1]);
  return true;
}

}  // namespace ripple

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

bool FormLevelsPortable(ColumnStarts starts, const float dither[2], LaneColumn& column) {
  // An offset below 1 takes no finite level past the largest single, and
  // leaves an infinity or a NaN one, so the dithered level is finite
  // exactly when every step of the level is.
  std::uint32_t not_finite = 0;
  const std::int32_t mirror = starts.mirror_row;
  for (std::int32_t y = 0; y < column.rows; ++y) {
    const auto row = static_cast<std::size_t>(y);
    if (mirror >= 0 && y > mirror && 2 * mirror - y >= 0) {
      // The level of the row as far above the source, found finite there.
      column.levels[row] = column.levels[static_cast<std::size_t>(2 * mirror - y)];
      continue;
    }
    const float level =
        DitheredLevel(starts.shade_start_of_entry[starts.entry_of_row[row]], dither[y & 1]);
    const auto bits = BitCast<std::uint32_t>(level);
    not_finite |= static_cast<std::uint32_t>((bits & 0x7F800000u) == 0x7F800000u);
    column.levels[row] = level;
  }
  return not_finite == 0;
}

void StoreColoursPortable(const LaneColumn& column, std::int32_t begin, std::int32_t end,
                          std::uint8_t* pixel, std::ptrdiff_t stride) {
  for (std::int32_t y = begin; y < end; ++y, pixel += stride) {
    const auto row = static_cast<std::size_t>(y);
    const std::uint32_t first =
        (kFirstDraws.multiplier[row] * column.first_state + kFirstDraws.increment[row]) &
        RandomState::kMask;
    *pixel = ShadeRow(column.levels[row], first, Apply(kOneStep, first));
  }
}

bool ShadeColumnPortable(ColumnStarts starts, const float dither[2], LaneColumn& column,
                         std::uint8_t* colours) {
  if (!FormLevelsPortable(starts, dither, column)) return false;
  StoreColoursPortable(column, 0, column.rows, colours, 1);
  return true;
}

}  // namespace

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

const Kernel kPortableKernel{FormLevelsPortable, StoreColoursPortable, ShadeColumnPortable};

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
    case LaneKernel::kWasmSimd:
      return RIPPLE_LANES_WASM_SIMD != 0;
    case LaneKernel::kAvx512:
#if RIPPLE_LANES_AVX2
      return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("avx512f") != 0;
#else
      return false;
#endif
  }
  return false;
}

LaneKernel FastestLaneKernel() {
  static const LaneKernel fastest = LaneKernelRuns(LaneKernel::kAvx512)     ? LaneKernel::kAvx512
                                    : LaneKernelRuns(LaneKernel::kAvx2)     ? LaneKernel::kAvx2
                                    : LaneKernelRuns(LaneKernel::kWasmSimd) ? LaneKernel::kWasmSimd
                                                                            : LaneKernel::kPortable;
  return fastest;
}

namespace {

const lanes::Kernel& KernelOf(LaneKernel kernel) {
#if RIPPLE_LANES_AVX2
  if (kernel == LaneKernel::kAvx2) return lanes::kAvx2Kernel;
  if (kernel == LaneKernel::kAvx512) return lanes::kAvx512Kernel;
#endif
#if RIPPLE_LANES_WASM_SIMD
  if (kernel == LaneKernel::kWasmSimd) return lanes::kWasmSimdKernel;
#endif
  (void)kernel;
  return lanes::kPortableKernel;
}

}  // namespace

bool FormColumnLevels(ColumnStarts starts, std::int32_t rows, const float dither[2],
                      const RandomState& random, LaneKernel kernel, LaneColumn& column) {
  if (rows <= 0 || rows > kMaxLaneRows) return false;
  column.rows = rows;
  column.first_state = random.value;
  column.kernel = kernel;
  return KernelOf(kernel).form_levels(starts, dither, column);
}

bool ShadeColumnInto(ColumnStarts starts, std::int32_t rows, const float dither[2],
                     const RandomState& random, LaneKernel kernel, LaneColumn& column,
                     std::uint8_t* colours) {
  if (rows <= 0 || rows > kMaxLaneRows) return false;
  column.rows = rows;
  column.first_state = random.value;
  column.kernel = kernel;
  return KernelOf(kernel).shade_column(starts, dither, column, colours);
}

void StoreColumnColours(const LaneColumn& column, std::int32_t begin, std::int32_t end,
                        std::uint8_t* pixel, std::ptrdiff_t stride) {
  if (begin < 0) begin = 0;
  if (end > column.rows) end = column.rows;
  if (begin >= end) return;
  KernelOf(column.kernel).store_colours(column, begin, end, pixel, stride);
}

LastPixelOfColumn LastPixelOf(const LaneColumn& column, ColumnStarts starts, const float dither[2],
                              RandomState& random) {
  // The last pixel draws from R2 of the row above; its own R2, two steps
  // on, is the state after the column.
  const auto last = static_cast<std::size_t>(column.rows - 1);
  LastPixelOfColumn pixel;
  pixel.state_before = column.first_state;
  if (last > 0) {
    const std::uint32_t above = (lanes::kFirstDraws.multiplier[last - 1] * column.first_state +
                                 lanes::kFirstDraws.increment[last - 1]) &
                                RandomState::kMask;
    pixel.state_before = lanes::Apply(lanes::kOneStep, above);
  }
  pixel.shade_start = starts.shade_start_of_entry[starts.entry_of_row[last]];
  pixel.dither_offset = dither[last & 1];
  random.value = lanes::Apply(lanes::kOneStep, lanes::Apply(lanes::kOneStep, pixel.state_before));
  return pixel;
}

void ShadeLastPixel(const LastPixelOfColumn& last, ShadeValues& shade) {
  RandomState random{last.state_before};
  ShadeColourFromStart(shade, random, last.shade_start, last.dither_offset);
}

void FinishColumn(const LaneColumn& column, ColumnStarts starts, const float dither[2],
                  RandomState& random, ShadeValues& shade) {
  ShadeLastPixel(LastPixelOf(column, starts, dither, random), shade);
}

bool ShadeColumnInLanes(ColumnStarts starts, std::int32_t rows, const float dither[2],
                        RandomState& random, ShadeValues& shade, std::uint8_t* colours,
                        LaneKernel kernel) {
  LaneColumn column;
  if (!ShadeColumnInto(starts, rows, dither, random, kernel, column, colours)) return false;
  FinishColumn(column, starts, dither, random, shade);
  return true;
}

}  // namespace ripple

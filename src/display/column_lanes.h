#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "display/display_state.h"
#include "services/numeric.h"

// The AVX2 kernel is built on x86-64 by GCC and Clang, which can compile a
// function for an instruction set the rest of the program does not assume.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define RIPPLE_LANES_AVX2 1
#else
#define RIPPLE_LANES_AVX2 0
#endif

// The WebAssembly SIMD kernel is in a page built with -msimd128.
#if defined(__wasm_simd128__)
#define RIPPLE_LANES_WASM_SIMD 1
#else
#define RIPPLE_LANES_WASM_SIMD 0
#endif

namespace ripple {

// The most rows a column may have.
inline constexpr std::int32_t kMaxLaneRows = 480;

// Where a column's first singles come from: the distance entry of each of
// its rows, top row first, and the first single of each entry.
struct ColumnStarts {
  const std::uint16_t* entry_of_row = nullptr;
  const float* shade_start_of_entry = nullptr;
  // When not negative, the row of the source: row mirror_row + j has the
  // entry of row mirror_row - j wherever both are rows of the column (the
  // two are as far from the source, and of the same parity), so its level
  // is that row's, and a kernel may take it from there instead of looking
  // it up.
  std::int32_t mirror_row = -1;
};

// The ways a column can be shaded in lanes. The portable one runs on every
// processor; the others only where the processor has their instructions.
enum class LaneKernel { kPortable, kAvx2, kWasmSimd, kAvx512 };

// Whether this processor runs the kernel, and the fastest one it runs.
bool LaneKernelRuns(LaneKernel kernel);
LaneKernel FastestLaneKernel();

// The shading of one column of the tabulated field with the generator run
// in lanes: every pixel of the column draws two numbers, so the states a
// pixel draws are known from the column's first state by jumping ahead
// (k steps of the generator are one multiply and one add, with their own
// constants), and the pixels no longer wait for each other. The colours,
// the generator's state after the column and the shading values of its last
// pixel are those of ShadeColourFromStart run down the column in order.
//
// It comes in three steps, so that the colours can go straight to the
// screen with something else drawn between two of their rows:
// FormColumnLevels looks up the rows' levels and checks them, then
// StoreColumnColours stores any range of rows, each range once, and
// FinishColumn leaves the generator and the shading values as the last
// pixel leaves them.
struct LaneColumn {
  // The dithered level of every row, and room for one vector past the last.
  alignas(32) std::array<float, kMaxLaneRows + 8> levels;
  std::int32_t rows = 0;
  std::uint32_t first_state = 0;
  LaneKernel kernel = LaneKernel::kPortable;
};

// Gives false, with nothing else done, when a level of the column is not a
// finite single: the pixel-by-pixel loop then stops at the pixel it must.
// `rows` is 1 to kMaxLaneRows; dither holds the offsets of the even and the
// odd rows; the kernel must be one the processor runs.
bool FormColumnLevels(ColumnStarts starts, std::int32_t rows, const float dither[2],
                      const RandomState& random, LaneKernel kernel, LaneColumn& column);

// The colours of rows begin .. end - 1, the first at `pixel` and each next
// one `stride` bytes on.
void StoreColumnColours(const LaneColumn& column, std::int32_t begin, std::int32_t end,
                        std::uint8_t* pixel, std::ptrdiff_t stride);

void FinishColumn(const LaneColumn& column, ColumnStarts starts, const float dither[2],
                  RandomState& random, ShadeValues& shade);

// FinishColumn in two halves, for a caller that needs the generator's
// state after every column but the shading values only once something
// looks at them: what the last pixel needs, taken from the column, and the
// shading values worked out from it later.
struct LastPixelOfColumn {
  std::uint32_t state_before = 0;  // the generator before the pixel's two draws
  float shade_start = 0.0f;
  float dither_offset = 0.0f;
};
// The generator's state after the column, and what its last pixel needs.
LastPixelOfColumn LastPixelOf(const LaneColumn& column, ColumnStarts starts, const float dither[2],
                              RandomState& random);
// The shading values the last pixel leaves, as FinishColumn leaves them.
void ShadeLastPixel(const LastPixelOfColumn& last, ShadeValues& shade);

// FormColumnLevels and StoreColumnColours of every row at once, in one pass,
// the colours into `colours`, one a row, for a caller that draws nothing
// between rows, or draws nowhere near them: false, with nothing but the
// column and the colours touched and those of no use, where
// FormColumnLevels gives false.
// FinishColumn follows as after the two steps.
bool ShadeColumnInto(ColumnStarts starts, std::int32_t rows, const float dither[2],
                     const RandomState& random, LaneKernel kernel, LaneColumn& column,
                     std::uint8_t* colours);

// ShadeColumnInto and FinishColumn, with the colours in `colours`, one a
// row. Gives false, with the generator and the shading values unchanged,
// when FormColumnLevels would.
bool ShadeColumnInLanes(ColumnStarts starts, std::int32_t rows, const float dither[2],
                        RandomState& random, ShadeValues& shade, std::uint8_t* colours,
                        LaneKernel kernel = FastestLaneKernel());

}  // namespace ripple

// The column's colours four rows a vector, with WebAssembly's 128-bit
// SIMD. A WebAssembly module either has these instructions or not, so the
// kernel is chosen when the page is built (-msimd128), not when it runs.
//
// The steps of a loop are always folded into it: called, they took their
// constants from memory at every vector, a third of the kernel's time
// under V8, which keeps a function's locals in registers only.
#include "display/column_lanes_kernel.h"

#if RIPPLE_LANES_WASM_SIMD

#include <wasm_simd128.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "display/shading.h"

#define RIPPLE_WASM_STEP __attribute__((always_inline)) inline

namespace ripple::lanes {

namespace {

// 1.5 * 2^23, as RoundSmallSingle adds it: the sum's low bits are the
// nearest whole number.
constexpr float kShift = 12582912.0f;

// Eight steps of the generator: from a row's draws to those four rows
// further down.
constexpr Jump kFourRows = [] {
  Jump jump;
  for (int k = 0; k < 8; ++k) jump = Then(jump, kOneStep);
  return jump;
}();

// The constants of the loop, held in locals for the whole column.
struct Constants {
  v128_t three, one, seven_and_a_half, dither;
  v128_t start, mask, step_multiplier, step_increment, rows_on_multiplier, rows_on_increment;
  v128_t noise_step, shift, near_half, lowest, highest;
};

constexpr float kNoDither[2] = {0.0f, 0.0f};

RIPPLE_WASM_STEP Constants ConstantsOf(const float dither[2], std::uint32_t first_state) {
  if (dither == nullptr) dither = kNoDither;
  Constants c;
  c.three = wasm_f32x4_splat(3.0f);
  c.one = wasm_f32x4_splat(1.0f);
  c.seven_and_a_half = wasm_f32x4_splat(7.5f);
  // Four rows from an even one: the offsets alternate, even row first.
  c.dither = wasm_f32x4_make(dither[0], dither[1], dither[0], dither[1]);
  c.start = wasm_i32x4_splat(static_cast<std::int32_t>(first_state));
  c.mask = wasm_i32x4_splat(static_cast<std::int32_t>(RandomState::kMask));
  c.step_multiplier = wasm_i32x4_splat(static_cast<std::int32_t>(RandomState::kMultiplier));
  c.step_increment = wasm_i32x4_splat(static_cast<std::int32_t>(RandomState::kIncrement));
  c.rows_on_multiplier = wasm_i32x4_splat(static_cast<std::int32_t>(kFourRows.multiplier));
  c.rows_on_increment = wasm_i32x4_splat(static_cast<std::int32_t>(kFourRows.increment));
  c.noise_step = wasm_f32x4_splat(static_cast<float>(shading::kNoiseStep));
  c.shift = wasm_f32x4_splat(kShift);
  c.near_half = wasm_f32x4_splat(0.5f - 0x1p-18f);
  c.lowest = wasm_f32x4_splat(kShift);
  c.highest = wasm_f32x4_splat(kShift + 15.0f);
  return c;
}

// R1 of rows y .. y + 3, jumped from the column's first state by the
// table; each next four rows' are eight steps on from these.
RIPPLE_WASM_STEP v128_t FirstDrawsOf(const Constants& c, std::size_t y) {
  const v128_t multiplier = wasm_v128_load(&kFirstDraws.multiplier[y]);
  const v128_t increment = wasm_v128_load(&kFirstDraws.increment[y]);
  return wasm_v128_and(wasm_i32x4_add(wasm_i32x4_mul(multiplier, c.start), increment), c.mask);
}

RIPPLE_WASM_STEP v128_t FourRowsOn(const Constants& c, v128_t first) {
  return wasm_v128_and(
      wasm_i32x4_add(wasm_i32x4_mul(first, c.rows_on_multiplier), c.rows_on_increment), c.mask);
}

// The colour indices of four rows as ShadeRow forms them, one row at a
// time, in the low four bytes: for the rare vector the fast step doubts.
[[gnu::noinline]] std::uint32_t ShadeRowByRow(v128_t level, v128_t first) {
  float levels[4];
  std::uint32_t firsts[4];
  wasm_v128_store(levels, level);
  wasm_v128_store(firsts, first);
  std::uint32_t bytes = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    bytes |= std::uint32_t{ShadeRow(levels[k], firsts[k], Apply(kOneStep, firsts[k]))} << (8 * k);
  }
  return bytes;
}

// The colour indices of four rows in the low four bytes, from their
// dithered levels and first draws. The sum with the jitter is taken in
// singles, as the AVX2 kernel takes it (see there why a sum further than
// 2^-18 from every half rounds as the shading's does); a vector with a lane
// nearer a half, or not finite, is shaded row by row as ShadeRow does.
RIPPLE_WASM_STEP std::uint32_t ShadeFourRows(const Constants& c, v128_t level, v128_t first) {
  const v128_t second = wasm_v128_and(
      wasm_i32x4_add(wasm_i32x4_mul(first, c.step_multiplier), c.step_increment), c.mask);
  const v128_t draws = wasm_i32x4_sub(first, second);
  const v128_t jitter = wasm_f32x4_mul(wasm_f32x4_convert_i32x4(draws), c.noise_step);
  const v128_t sum = wasm_f32x4_add(jitter, level);
  v128_t shifted = wasm_f32x4_add(sum, c.shift);
  const v128_t off_whole = wasm_f32x4_sub(sum, wasm_f32x4_sub(shifted, c.shift));
  // Below the margin is false for a NaN too.
  const v128_t sure = wasm_f32x4_lt(wasm_f32x4_abs(off_whole), c.near_half);
  if (!wasm_i32x4_all_true(sure)) [[unlikely]] {
    return ShadeRowByRow(level, first);
  }
  shifted = wasm_f32x4_pmin(shifted, c.highest);  // 15 < r ? 15 : r, the shift kept
  shifted = wasm_f32x4_pmax(shifted, c.lowest);   // 0 > r ? 0 : r
  const v128_t low_bytes =
      wasm_i8x16_shuffle(shifted, shifted, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12);
  return static_cast<std::uint32_t>(wasm_i32x4_extract_lane(low_bytes, 0));
}

// The dithered levels of four rows, as the shading forms them; marks in
// not_finite the rows where one is an infinity or a NaN.
RIPPLE_WASM_STEP v128_t LevelsOf(const Constants& c, v128_t starts, v128_t& not_finite) {
  v128_t level = wasm_f32x4_mul(c.three, starts);
  level = wasm_f32x4_add(level, c.one);
  level = wasm_f32x4_mul(level, c.seven_and_a_half);
  level = wasm_f32x4_add(level, c.dither);
  const v128_t exponent_bits = wasm_i32x4_splat(0x7F800000);
  not_finite =
      wasm_v128_or(not_finite, wasm_i32x4_eq(wasm_v128_and(level, exponent_bits), exponent_bits));
  return level;
}

// WebAssembly has no gather: one load each.
RIPPLE_WASM_STEP v128_t LoadStarts(const std::uint16_t* entry, const float* shade_start) {
  return wasm_f32x4_make(shade_start[entry[0]], shade_start[entry[1]], shade_start[entry[2]],
                         shade_start[entry[3]]);
}

// The whole vectors of a column whose rows all mirror rows above the
// source (starts.mirror_row): from the first that starts below the source
// row to the last that ends by twice its number. Their levels are those of
// rows that come before the first of them.
struct MirroredVectors {
  std::size_t begin = 0;
  std::size_t end = 0;
};

MirroredVectors MirroredVectorsOf(std::int32_t mirror, std::size_t whole_vectors) {
  if (mirror < 0) return {};
  const auto below = static_cast<std::size_t>(mirror / 4 + 1) * 4;
  const std::int64_t last_start = std::int64_t{2} * mirror - 3;
  if (last_start < static_cast<std::int64_t>(below)) return {};
  const std::size_t end = static_cast<std::size_t>(last_start / 4) * 4 + 4;
  return {std::min(below, whole_vectors), std::min(end, whole_vectors)};
}

// The levels of rows y .. y + 3, below the source: those of rows
// 2 * mirror - y - 3 .. 2 * mirror - y, in the other order.
RIPPLE_WASM_STEP v128_t MirroredLevels(const float* levels, std::int32_t mirror, std::size_t y) {
  const v128_t above = wasm_v128_load(levels + (static_cast<std::size_t>(2 * mirror) - y - 3));
  return wasm_i32x4_shuffle(above, above, 3, 2, 1, 0);
}

// The last rows with the lanes past the column given a first single of 0,
// whose level is finite.
RIPPLE_WASM_STEP v128_t LoadLastStarts(const std::uint16_t* entry, const float* shade_start,
                                       std::size_t rows_left) {
  float padded[4] = {};
  for (std::size_t k = 0; k < rows_left; ++k) padded[k] = shade_start[entry[k]];
  return wasm_v128_load(padded);
}

bool FormLevelsWasm(ColumnStarts starts, const float dither[2], LaneColumn& column) {
  const Constants c = ConstantsOf(dither, column.first_state);
  const std::uint16_t* entry = starts.entry_of_row;
  const float* shade_start = starts.shade_start_of_entry;
  float* levels = column.levels.data();
  v128_t not_finite = wasm_i32x4_splat(0);
  const auto all = static_cast<std::size_t>(column.rows);
  const std::size_t whole_vectors = all & ~std::size_t{3};
  const MirroredVectors mirrored = MirroredVectorsOf(starts.mirror_row, whole_vectors);
  std::size_t y = 0;
  for (; y < mirrored.begin; y += 4) {
    wasm_v128_store(levels + y, LevelsOf(c, LoadStarts(entry + y, shade_start), not_finite));
  }
  for (; y < mirrored.end; y += 4) {
    wasm_v128_store(levels + y, MirroredLevels(levels, starts.mirror_row, y));
  }
  for (; y < whole_vectors; y += 4) {
    wasm_v128_store(levels + y, LevelsOf(c, LoadStarts(entry + y, shade_start), not_finite));
  }
  if (y < all) {
    wasm_v128_store(levels + y,
                    LevelsOf(c, LoadLastStarts(entry + y, shade_start, all - y), not_finite));
    y += 4;
  }
  // A vector that starts in the last rows reads up to three past them.
  wasm_v128_store(levels + y, wasm_f32x4_splat(0.0f));
  return !wasm_v128_any_true(not_finite);
}

void StoreColoursWasm(const LaneColumn& column, std::int32_t begin, std::int32_t end,
                      std::uint8_t* pixel, std::ptrdiff_t stride) {
  const Constants c = ConstantsOf(nullptr, column.first_state);
  const float* levels = column.levels.data();
  auto y = static_cast<std::size_t>(begin);
  const auto last = static_cast<std::size_t>(end);
  v128_t first = FirstDrawsOf(c, y);
  for (; y + 4 <= last; y += 4) {
    std::uint32_t bytes = ShadeFourRows(c, wasm_v128_load(levels + y), first);
    for (int k = 0; k < 4; ++k, pixel += stride, bytes >>= 8) {
      *pixel = static_cast<std::uint8_t>(bytes);
    }
    first = FourRowsOn(c, first);
  }
  if (y < last) {
    std::uint32_t bytes = ShadeFourRows(c, wasm_v128_load(levels + y), first);
    for (; y < last; ++y, pixel += stride, bytes >>= 8) *pixel = static_cast<std::uint8_t>(bytes);
  }
}

// Four rows' colours stored from their levels and first draws; the first
// draws of the four rows after them.
RIPPLE_WASM_STEP v128_t ShadeAndStep(const Constants& c, v128_t level, v128_t first,
                                     std::uint8_t* colours) {
  const std::uint32_t bytes = ShadeFourRows(c, level, first);
  std::memcpy(colours, &bytes, sizeof bytes);
  return FourRowsOn(c, first);
}

// Both steps in one pass: each vector's levels go straight to its colours.
bool ShadeColumnWasm(ColumnStarts starts, const float dither[2], LaneColumn& column,
                     std::uint8_t* colours) {
  const Constants c = ConstantsOf(dither, column.first_state);
  const std::uint16_t* entry = starts.entry_of_row;
  const float* shade_start = starts.shade_start_of_entry;
  v128_t not_finite = wasm_i32x4_splat(0);
  const auto all = static_cast<std::size_t>(column.rows);
  const std::size_t whole_vectors = all & ~std::size_t{3};
  // The levels are kept only as far as rows below the source look back.
  const MirroredVectors mirrored = MirroredVectorsOf(starts.mirror_row, whole_vectors);
  float* levels = column.levels.data();
  v128_t first = FirstDrawsOf(c, 0);
  std::size_t y = 0;
  for (; y < mirrored.begin; y += 4) {
    const v128_t level = LevelsOf(c, LoadStarts(entry + y, shade_start), not_finite);
    wasm_v128_store(levels + y, level);
    first = ShadeAndStep(c, level, first, colours + y);
  }
  for (; y < mirrored.end; y += 4) {
    first = ShadeAndStep(c, MirroredLevels(levels, starts.mirror_row, y), first, colours + y);
  }
  for (; y < whole_vectors; y += 4) {
    const v128_t level = LevelsOf(c, LoadStarts(entry + y, shade_start), not_finite);
    first = ShadeAndStep(c, level, first, colours + y);
  }
  if (y < all) {
    const v128_t level = LevelsOf(c, LoadLastStarts(entry + y, shade_start, all - y), not_finite);
    std::uint32_t bytes = ShadeFourRows(c, level, first);
    for (; y < all; ++y, bytes >>= 8) colours[y] = static_cast<std::uint8_t>(bytes);
  }
  return !wasm_v128_any_true(not_finite);
}

}  // namespace

const Kernel kWasmSimdKernel{FormLevelsWasm, StoreColoursWasm, ShadeColumnWasm};

}  // namespace ripple::lanes

#endif

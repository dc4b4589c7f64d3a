// The column's colours four rows a vector, with WebAssembly's 128-bit
// SIMD. A WebAssembly module either has these instructions or not, so the
// kernel is chosen when the page is built (-msimd128), not when it runs.
#include "display/column_lanes_kernel.h"

#if RIPPLE_LANES_WASM_SIMD

#include <wasm_simd128.h>

#include <cstdint>

#include "display/shading.h"

namespace ripple::lanes {

namespace {

// 1.5 * 2^23, as RoundSmallSingle adds it: the sum's low bits are the
// nearest whole number.
constexpr float kShift = 12582912.0f;

struct Constants {
  v128_t three, one, seven_and_a_half, dither;
  v128_t start, mask, step_multiplier, step_increment;
  v128_t noise_step, shift, near_half, lowest, highest;
  std::uint32_t first_state;
};

constexpr float kNoDither[2] = {0.0f, 0.0f};

Constants ConstantsOf(const float dither[2], std::uint32_t first_state) {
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
  c.noise_step = wasm_f32x4_splat(static_cast<float>(shading::kNoiseStep));
  c.shift = wasm_f32x4_splat(kShift);
  c.near_half = wasm_f32x4_splat(0.5f - 0x1p-18f);
  c.lowest = wasm_f32x4_splat(kShift);
  c.highest = wasm_f32x4_splat(kShift + 15.0f);
  c.first_state = first_state;
  return c;
}

// R1 of rows y .. y + 3, jumped from the column's first state by the table.
v128_t FirstDrawsOf(const Constants& c, std::size_t y) {
  const v128_t multiplier = wasm_v128_load(&kFirstDraws.multiplier[y]);
  const v128_t increment = wasm_v128_load(&kFirstDraws.increment[y]);
  return wasm_v128_and(wasm_i32x4_add(wasm_i32x4_mul(multiplier, c.start), increment), c.mask);
}

// The colour indices of rows y .. y + 3 in the low four bytes, from their
// dithered levels. The sum with the jitter is taken in singles, as the
// AVX2 kernel takes it (see there why a sum further than 2^-18 from every
// half rounds as the shading's does); a vector with a lane nearer a half,
// or not finite, is shaded row by row as ShadeRow does.
std::uint32_t ShadeFourRows(const Constants& c, const float* levels, std::size_t y) {
  const v128_t level = wasm_v128_load(levels + y);
  const v128_t first = FirstDrawsOf(c, y);
  const v128_t second = wasm_v128_and(
      wasm_i32x4_add(wasm_i32x4_mul(first, c.step_multiplier), c.step_increment), c.mask);
  const v128_t draws = wasm_i32x4_sub(first, second);
  const v128_t jitter = wasm_f32x4_mul(wasm_f32x4_convert_i32x4(draws), c.noise_step);
  const v128_t sum = wasm_f32x4_add(jitter, level);
  v128_t shifted = wasm_f32x4_add(sum, c.shift);
  const v128_t off_whole = wasm_f32x4_sub(sum, wasm_f32x4_sub(shifted, c.shift));
  // Below the margin is false for a NaN too.
  const v128_t sure = wasm_f32x4_lt(wasm_f32x4_abs(off_whole), c.near_half);
  if (!wasm_i32x4_all_true(sure)) {
    std::uint32_t bytes = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const std::uint32_t r1 =
          (kFirstDraws.multiplier[y + k] * c.first_state + kFirstDraws.increment[y + k]) &
          RandomState::kMask;
      bytes |= std::uint32_t{ShadeRow(levels[y + k], r1, Apply(kOneStep, r1))} << (8 * k);
    }
    return bytes;
  }
  shifted = wasm_f32x4_pmin(shifted, c.highest);  // 15 < r ? 15 : r, the shift kept
  shifted = wasm_f32x4_pmax(shifted, c.lowest);   // 0 > r ? 0 : r
  const v128_t low_bytes =
      wasm_i8x16_shuffle(shifted, shifted, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12, 0, 4, 8, 12);
  return static_cast<std::uint32_t>(wasm_i32x4_extract_lane(low_bytes, 0));
}

// The dithered levels of four rows, as the shading forms them; marks in
// not_finite the rows where one is an infinity or a NaN.
v128_t LevelsOf(const Constants& c, v128_t starts, v128_t& not_finite) {
  v128_t level = wasm_f32x4_mul(c.three, starts);
  level = wasm_f32x4_add(level, c.one);
  level = wasm_f32x4_mul(level, c.seven_and_a_half);
  level = wasm_f32x4_add(level, c.dither);
  const v128_t exponent_bits = wasm_i32x4_splat(0x7F800000);
  not_finite =
      wasm_v128_or(not_finite, wasm_i32x4_eq(wasm_v128_and(level, exponent_bits), exponent_bits));
  return level;
}

v128_t LoadStarts(const std::uint16_t* entry, const float* shade_start) {
  return wasm_f32x4_make(shade_start[entry[0]], shade_start[entry[1]], shade_start[entry[2]],
                         shade_start[entry[3]]);
}

// Every row's level from its own entry: a row below the source has the
// entry of the row as far above it, so its level is that row's either way.
bool FormLevelsWasm(ColumnStarts starts, const float dither[2], LaneColumn& column) {
  const Constants c = ConstantsOf(dither, column.first_state);
  const std::uint16_t* entry = starts.entry_of_row;
  const float* shade_start = starts.shade_start_of_entry;
  float* levels = column.levels.data();
  v128_t not_finite = wasm_i32x4_splat(0);
  const auto all = static_cast<std::size_t>(column.rows);
  const std::size_t whole_vectors = all & ~std::size_t{3};
  std::size_t y = 0;
  for (; y < whole_vectors; y += 4) {
    wasm_v128_store(levels + y, LevelsOf(c, LoadStarts(entry + y, shade_start), not_finite));
  }
  if (y < all) {
    // The last rows with the lanes past the column given a first single of
    // 0, whose level is finite.
    float padded[4] = {};
    for (std::size_t k = 0; y + k < all; ++k) padded[k] = shade_start[entry[y + k]];
    wasm_v128_store(levels + y, LevelsOf(c, wasm_v128_load(padded), not_finite));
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
  for (; y < last; y += 4) {
    std::uint32_t bytes = ShadeFourRows(c, levels, y);
    for (std::size_t k = 0; k < 4 && y + k < last; ++k, pixel += stride, bytes >>= 8) {
      *pixel = static_cast<std::uint8_t>(bytes);
    }
  }
}

bool ShadeColumnWasm(ColumnStarts starts, const float dither[2], LaneColumn& column,
                     std::uint8_t* colours) {
  if (!FormLevelsWasm(starts, dither, column)) return false;
  const Constants c = ConstantsOf(nullptr, column.first_state);
  const float* levels = column.levels.data();
  const auto all = static_cast<std::size_t>(column.rows);
  std::size_t y = 0;
  for (; y + 4 <= all; y += 4) {
    const std::uint32_t bytes = ShadeFourRows(c, levels, y);
    for (std::size_t k = 0; k < 4; ++k)
      colours[y + k] = static_cast<std::uint8_t>(bytes >> (8 * k));
  }
  if (y < all) {
    std::uint32_t bytes = ShadeFourRows(c, levels, y);
    for (; y < all; ++y, bytes >>= 8) colours[y] = static_cast<std::uint8_t>(bytes);
  }
  return true;
}

}  // namespace

const Kernel kWasmSimdKernel{FormLevelsWasm, StoreColoursWasm, ShadeColumnWasm};

}  // namespace ripple::lanes

#endif

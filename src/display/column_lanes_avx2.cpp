// The column's colours eight rows a vector. Only this file uses AVX2, and
// only in functions compiled for it: the program calls them only after the
// processor has said it has the instructions.
#include "display/column_lanes_kernel.h"

#if RIPPLE_LANES_AVX2

#include <immintrin.h>

#include <cstring>

#include "display/shading.h"

#define RIPPLE_AVX2 __attribute__((target("avx2")))

namespace ripple::lanes {

namespace {

// The constants of the loop, held in registers for the whole column.
struct Constants {
  __m256 three, one, seven_and_a_half, dither;
  __m256i exponent, start, mask, step_multiplier, step_increment;
  __m256d noise_step;
  __m256 shift, fifteen, zero;
};

RIPPLE_AVX2 Constants ConstantsOf(const float dither[2], std::uint32_t first_state) {
  Constants c;
  c.three = _mm256_set1_ps(3.0f);
  c.one = _mm256_set1_ps(1.0f);
  c.seven_and_a_half = _mm256_set1_ps(7.5f);
  // Eight rows from an even one: the offsets alternate, even row first.
  c.dither = _mm256_setr_ps(dither[0], dither[1], dither[0], dither[1], dither[0], dither[1],
                            dither[0], dither[1]);
  c.exponent = _mm256_set1_epi32(0x7F800000);
  c.start = _mm256_set1_epi32(static_cast<int>(first_state));
  c.mask = _mm256_set1_epi32(static_cast<int>(RandomState::kMask));
  c.step_multiplier = _mm256_set1_epi32(static_cast<int>(RandomState::kMultiplier));
  c.step_increment = _mm256_set1_epi32(static_cast<int>(RandomState::kIncrement));
  c.noise_step = _mm256_set1_pd(shading::kNoiseStep);
  c.shift = _mm256_set1_ps(12582912.0f);  // 1.5 * 2^23, as RoundSmallSingle adds it
  c.fifteen = _mm256_set1_ps(15.0f);
  c.zero = _mm256_setzero_ps();
  return c;
}

// Rows y .. y + 7 from their first singles, as ShadeRow forms each: the
// level in singles, the draws jumped from the column's first state, the
// jitter and the sum in doubles (exact, as there), the rounding, then the
// clamps as MINPS and MAXPS take their operands. Marks in not_finite the
// rows whose dithered level is an infinity or a NaN. The colour indices are
// the low eight bytes of the result.
RIPPLE_AVX2 __m128i ShadeEightRows(const Constants& c, __m256 starts, std::size_t y,
                                   __m256i& not_finite) {
  __m256 level = _mm256_mul_ps(c.three, starts);
  level = _mm256_add_ps(level, c.one);
  level = _mm256_mul_ps(level, c.seven_and_a_half);
  level = _mm256_add_ps(level, c.dither);
  const __m256i exponent = _mm256_and_si256(_mm256_castps_si256(level), c.exponent);
  not_finite = _mm256_or_si256(not_finite, _mm256_cmpeq_epi32(exponent, c.exponent));

  const __m256i multiplier =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kFirstDraws.multiplier[y]));
  const __m256i increment =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kFirstDraws.increment[y]));
  const __m256i first = _mm256_and_si256(
      _mm256_add_epi32(_mm256_mullo_epi32(multiplier, c.start), increment), c.mask);
  const __m256i second = _mm256_and_si256(
      _mm256_add_epi32(_mm256_mullo_epi32(first, c.step_multiplier), c.step_increment), c.mask);
  const __m256i draws = _mm256_sub_epi32(first, second);

  const __m256d jitter_low =
      _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(draws)), c.noise_step);
  const __m256d jitter_high =
      _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(draws, 1)), c.noise_step);
  const __m256d sum_low = _mm256_add_pd(jitter_low, _mm256_cvtps_pd(_mm256_castps256_ps128(level)));
  const __m256d sum_high =
      _mm256_add_pd(jitter_high, _mm256_cvtps_pd(_mm256_extractf128_ps(level, 1)));
  __m256 rounded = _mm256_set_m128(_mm256_cvtpd_ps(sum_high), _mm256_cvtpd_ps(sum_low));
  rounded = _mm256_sub_ps(_mm256_add_ps(rounded, c.shift), c.shift);
  rounded = _mm256_min_ps(c.fifteen, rounded);  // 15 < r ? 15 : r
  rounded = _mm256_max_ps(c.zero, rounded);     // 0 > r ? 0 : r
  const __m256i whole = _mm256_cvttps_epi32(rounded);

  // 0 .. 15 in each 32-bit lane: pack both halves to bytes and join them.
  const __m128i words =
      _mm_packus_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
  return _mm_packus_epi16(words, words);
}

RIPPLE_AVX2 __m256 LoadStarts(const std::uint16_t* entry, const float* shade_start) {
  // One load each: the processors this runs on gather more slowly than
  // they load eight singles and insert them.
  const __m128 low = _mm_setr_ps(shade_start[entry[0]], shade_start[entry[1]],
                                 shade_start[entry[2]], shade_start[entry[3]]);
  const __m128 high = _mm_setr_ps(shade_start[entry[4]], shade_start[entry[5]],
                                  shade_start[entry[6]], shade_start[entry[7]]);
  return _mm256_set_m128(high, low);
}

}  // namespace

RIPPLE_AVX2 bool ShadeColoursAvx2(ColumnStarts starts, std::int32_t rows, const float dither[2],
                                  std::uint32_t first_state, std::uint8_t* colours) {
  const Constants c = ConstantsOf(dither, first_state);
  const std::uint16_t* entry = starts.entry_of_row;
  const float* shade_start = starts.shade_start_of_entry;
  __m256i not_finite = _mm256_setzero_si256();
  const auto all = static_cast<std::size_t>(rows);
  const std::size_t whole_vectors = all & ~std::size_t{7};
  std::size_t y = 0;
  for (; y < whole_vectors; y += 8) {
    const __m128i shaded = ShadeEightRows(c, LoadStarts(entry + y, shade_start), y, not_finite);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(colours + y), shaded);
  }
  if (y < all) {
    // The last rows with the lanes past the column given a first single of
    // 0, whose level is finite, and their colours left out. Their jumps
    // exist: the tables run to the longest column, a multiple of eight.
    static_assert(kMaxLaneRows % 8 == 0, "the last vector's jumps are in the tables");
    alignas(32) float padded[8] = {};
    for (std::size_t k = 0; y + k < all; ++k) padded[k] = shade_start[entry[y + k]];
    const __m128i shaded = ShadeEightRows(c, _mm256_load_ps(padded), y, not_finite);
    alignas(16) std::uint8_t tail[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(tail), shaded);
    std::memcpy(colours + y, tail, all - y);
  }
  return _mm256_testz_si256(not_finite, not_finite) != 0;
}

}  // namespace ripple::lanes

#endif

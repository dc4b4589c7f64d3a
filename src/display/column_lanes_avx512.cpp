// The column's colours sixteen rows a vector, in one pass, with AVX-512.
// Only this file uses it, and only in functions compiled for it: the
// program calls them only after the processor has said it has the
// instructions. The two steps for a column with the trace between its rows
// are AVX2's, which this processor also runs.
#include "display/column_lanes_kernel.h"

#if RIPPLE_LANES_AVX2

// GCC 12 reports the undefined vectors inside its own AVX-512 intrinsics
// (their pass-through operands that no lane reads) as maybe uninitialized
// once they are inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "display/shading.h"

#define RIPPLE_AVX512 __attribute__((target("avx512f")))
// The steps of the loop, the way back to doubles included: always folded
// into it, where the constants stay in registers and no vector is passed
// through memory (on 64-bit Windows vectors are passed by address, to
// stack slots GCC cannot align for them).
#define RIPPLE_AVX512_STEP __attribute__((target("avx512f"), always_inline)) inline

namespace ripple::lanes {

namespace {

// 1.5 * 2^23, as RoundSmallSingle adds it: the sum's low bits are the
// nearest whole number.
constexpr float kShift = 12582912.0f;

// Thirty-two steps of the generator: from a row's draws to those sixteen
// rows further down.
constexpr Jump kSixteenRows = [] {
  Jump jump;
  for (int k = 0; k < 32; ++k) jump = Then(jump, kOneStep);
  return jump;
}();

// The constants of the loop, held in registers for the whole column.
struct Constants {
  __m512 three, one, seven_and_a_half, dither;
  __m512i mask, step_multiplier, step_increment, rows_on_multiplier, rows_on_increment;
  __m512 noise_step, shift, near_half, lowest, highest, sign;
};

RIPPLE_AVX512_STEP Constants ConstantsOf(const float dither[2]) {
  Constants c;
  c.three = _mm512_set1_ps(3.0f);
  c.one = _mm512_set1_ps(1.0f);
  c.seven_and_a_half = _mm512_set1_ps(7.5f);
  // Sixteen rows from an even one: the offsets alternate, even row first.
  c.dither = _mm512_setr_ps(dither[0], dither[1], dither[0], dither[1], dither[0], dither[1],
                            dither[0], dither[1], dither[0], dither[1], dither[0], dither[1],
                            dither[0], dither[1], dither[0], dither[1]);
  c.mask = _mm512_set1_epi32(static_cast<int>(RandomState::kMask));
  c.step_multiplier = _mm512_set1_epi32(static_cast<int>(RandomState::kMultiplier));
  c.step_increment = _mm512_set1_epi32(static_cast<int>(RandomState::kIncrement));
  c.rows_on_multiplier = _mm512_set1_epi32(static_cast<int>(kSixteenRows.multiplier));
  c.rows_on_increment = _mm512_set1_epi32(static_cast<int>(kSixteenRows.increment));
  c.noise_step = _mm512_set1_ps(static_cast<float>(shading::kNoiseStep));
  c.shift = _mm512_set1_ps(kShift);
  c.near_half = _mm512_set1_ps(0.5f - 0x1p-18f);
  c.lowest = _mm512_set1_ps(kShift);
  c.highest = _mm512_set1_ps(kShift + 15.0f);
  c.sign = _mm512_set1_ps(-0.0f);
  return c;
}

// R1 of rows 0 .. 15, jumped from the column's first state by the table.
RIPPLE_AVX512_STEP __m512i FirstDraws(std::uint32_t first_state) {
  const __m512i multiplier = _mm512_loadu_si512(kFirstDraws.multiplier.data());
  const __m512i increment = _mm512_loadu_si512(kFirstDraws.increment.data());
  return _mm512_add_epi32(
      _mm512_mullo_epi32(multiplier, _mm512_set1_epi32(static_cast<int>(first_state))), increment);
}

// The first draws of sixteen rows on from those given. Only their low 24
// bits are the draws: the low 24 bits of a product or a sum depend only on
// the low 24 bits of its operands, so the mask is left to the reader, and
// the chain from one vector to the next is a multiply and an add.
RIPPLE_AVX512_STEP __m512i SixteenRowsOn(const Constants& c, __m512i first) {
  return _mm512_add_epi32(_mm512_mullo_epi32(first, c.rows_on_multiplier), c.rows_on_increment);
}

// The dithered levels of sixteen rows from their first singles, as the
// shading forms them.
RIPPLE_AVX512_STEP __m512 DitheredLevels(const Constants& c, __m512 starts) {
  __m512 level = _mm512_mul_ps(c.three, starts);
  level = _mm512_add_ps(level, c.one);
  level = _mm512_mul_ps(level, c.seven_and_a_half);
  return _mm512_add_ps(level, c.dither);
}

// The first singles of sixteen rows, one load each.
RIPPLE_AVX512_STEP __m512 LoadStarts(const std::uint16_t* entry, const float* shade_start) {
  const __m128 a = _mm_setr_ps(shade_start[entry[0]], shade_start[entry[1]], shade_start[entry[2]],
                               shade_start[entry[3]]);
  const __m128 b = _mm_setr_ps(shade_start[entry[4]], shade_start[entry[5]], shade_start[entry[6]],
                               shade_start[entry[7]]);
  const __m128 e = _mm_setr_ps(shade_start[entry[8]], shade_start[entry[9]], shade_start[entry[10]],
                               shade_start[entry[11]]);
  const __m128 f = _mm_setr_ps(shade_start[entry[12]], shade_start[entry[13]],
                               shade_start[entry[14]], shade_start[entry[15]]);
  const __m256 low = _mm256_set_m128(b, a);
  const __m256 high = _mm256_set_m128(f, e);
  return _mm512_castpd_ps(
      _mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(low)), _mm256_castps_pd(high), 1));
}

// The colour indices of sixteen rows as ShadeRow forms them: the jitter
// and its sum with the level in doubles (both exact while the sum is below
// 16), the rounding, then the clamps as MINPS and MAXPS take their
// operands; the same operations as AVX2's, eight lanes at a time.
RIPPLE_AVX512_STEP __m512i ShadeInDoubles(__m512 level, __m512i draws) {
  const __m512d noise_step = _mm512_set1_pd(shading::kNoiseStep);
  const __m512d jitter_low =
      _mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(draws)), noise_step);
  const __m512d jitter_high =
      _mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(draws, 1)), noise_step);
  const __m512d sum_low = _mm512_add_pd(jitter_low, _mm512_cvtps_pd(_mm512_castps512_ps256(level)));
  const __m512d sum_high = _mm512_add_pd(
      jitter_high,
      _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(level), 1))));
  __m512 rounded = _mm512_castpd_ps(
      _mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(_mm512_cvtpd_ps(sum_low))),
                         _mm256_castps_pd(_mm512_cvtpd_ps(sum_high)), 1));
  const __m512 shift = _mm512_set1_ps(kShift);
  rounded = _mm512_sub_ps(_mm512_add_ps(rounded, shift), shift);
  rounded = _mm512_min_ps(_mm512_set1_ps(15.0f), rounded);  // 15 < r ? 15 : r
  rounded = _mm512_max_ps(_mm512_setzero_ps(), rounded);    // 0 > r ? 0 : r
  return _mm512_cvttps_epi32(rounded);
}

// Rows y .. y + 15 from their dithered levels, a colour index in the low
// byte of each lane, as AVX2's ShadeEightRows forms them: the sum with the
// jitter in singles, and a vector with a lane within 2^-18 of a half, or
// with a sum that is not finite, taken again in doubles. A level that is
// not finite makes its vector doubtful, and its rows are marked in
// not_finite there.
RIPPLE_AVX512_STEP __m512i ShadeSixteenRows(const Constants& c, __m512 level, __m512i first,
                                            __mmask16& not_finite) {
  const __m512i second = _mm512_and_si512(
      _mm512_add_epi32(_mm512_mullo_epi32(first, c.step_multiplier), c.step_increment), c.mask);
  const __m512i draws = _mm512_sub_epi32(_mm512_and_si512(first, c.mask), second);
  const __m512 jitter = _mm512_mul_ps(_mm512_cvtepi32_ps(draws), c.noise_step);
  const __m512 sum = _mm512_add_ps(jitter, level);
  __m512 shifted = _mm512_add_ps(sum, c.shift);
  const __m512 off_whole = _mm512_sub_ps(sum, _mm512_sub_ps(shifted, c.shift));
  const __m512 distance = _mm512_castsi512_ps(
      _mm512_andnot_si512(_mm512_castps_si512(c.sign), _mm512_castps_si512(off_whole)));
  // Not below the margin, or unordered: a NaN where the sum is not finite.
  if (_mm512_cmp_ps_mask(distance, c.near_half, _CMP_NLT_UQ) != 0) {
    const __m512i exponent_bits = _mm512_set1_epi32(0x7F800000);
    const __m512i exponent = _mm512_and_si512(_mm512_castps_si512(level), exponent_bits);
    not_finite =
        static_cast<__mmask16>(not_finite | _mm512_cmpeq_epi32_mask(exponent, exponent_bits));
    return ShadeInDoubles(level, draws);
  }
  shifted = _mm512_min_ps(c.highest, shifted);  // 15 < r ? 15 : r, the shift kept
  shifted = _mm512_max_ps(c.lowest, shifted);   // 0 > r ? 0 : r
  return _mm512_castps_si512(shifted);
}

// The sixteen low bytes, one a row.
RIPPLE_AVX512_STEP void StoreColours(__m512i colours, std::uint8_t* to) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm512_cvtepi32_epi8(colours));
}

// The whole vectors of a column whose rows all mirror rows above the
// source (starts.mirror_row): from the first that starts below the source
// row to the last that ends by twice its number.
struct MirroredVectors {
  std::size_t begin = 0;
  std::size_t end = 0;
};

MirroredVectors MirroredVectorsOf(std::int32_t mirror, std::size_t whole_vectors) {
  if (mirror < 0) return {};
  const auto below = static_cast<std::size_t>(mirror / 16 + 1) * 16;
  const std::int64_t last_start = std::int64_t{2} * mirror - 15;
  if (last_start < static_cast<std::int64_t>(below)) return {};
  const std::size_t end = static_cast<std::size_t>(last_start / 16) * 16 + 16;
  return {std::min(below, whole_vectors), std::min(end, whole_vectors)};
}

// The levels of rows y .. y + 15, below the source: those of rows
// 2 * mirror - y - 15 .. 2 * mirror - y, in the other order. They are
// read as the two whole vectors of levels that hold them, just as those
// were stored: a load across two stores would wait for both to leave the
// store queue. `reversed` picks the rows out of the two (see
// MirrorIndexOf), the same for every vector of a column.
RIPPLE_AVX512_STEP __m512 MirroredLevels(const float* levels, std::int32_t mirror, std::size_t y,
                                         __m512i reversed) {
  const std::size_t first = static_cast<std::size_t>(2 * mirror) - y - 15;
  const std::size_t whole = first & ~std::size_t{15};
  return _mm512_permutex2var_ps(_mm512_loadu_ps(levels + whole), reversed,
                                _mm512_loadu_ps(levels + whole + 16));
}

// Lane k of a mirrored vector is row 2 * mirror - y - k, lane
// (2 * mirror - y - k) mod 16 of the whole vectors from the first row's
// on: 15 - k on from the first row's lane, which is the same for every y
// that is a multiple of 16.
RIPPLE_AVX512_STEP __m512i MirrorIndexOf(std::int32_t mirror) {
  const auto offset = static_cast<int>((2 * static_cast<std::uint32_t>(mirror) - 15u) & 15u);
  return _mm512_sub_epi32(_mm512_set1_epi32(offset + 15),
                          _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// The levels of the last rows y .. of a column, below the source and all
// mirroring rows whose levels are kept: row y + k takes that of row
// 2 * mirror - y - k, and the lanes past the column that of row 0 or of
// one nearer, all kept.
RIPPLE_AVX512_STEP __m512 LastMirroredLevels(const float* levels, std::int32_t mirror,
                                             std::size_t y) {
  const std::int64_t top = std::int64_t{2} * mirror - static_cast<std::int64_t>(y);
  const std::int64_t base = std::max<std::int64_t>(top - 15, 0);
  const __m512i rows =
      _mm512_sub_epi32(_mm512_set1_epi32(static_cast<int>(top - base)),
                       _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const __m512i index = _mm512_max_epi32(rows, _mm512_setzero_si512());
  return _mm512_permutexvar_ps(index, _mm512_loadu_ps(levels + base));
}

RIPPLE_AVX512 bool ShadeColumnAvx512(ColumnStarts starts, const float dither[2], LaneColumn& column,
                                     std::uint8_t* colours) {
  const Constants c = ConstantsOf(dither);
  const std::uint16_t* entry = starts.entry_of_row;
  const float* shade_start = starts.shade_start_of_entry;
  __mmask16 not_finite = 0;
  const auto all = static_cast<std::size_t>(column.rows);
  const std::size_t whole_vectors = all & ~std::size_t{15};
  // The levels are kept only as far as rows below the source look back.
  const MirroredVectors mirrored = MirroredVectorsOf(starts.mirror_row, whole_vectors);
  float* levels = column.levels.data();
  __m512i first = FirstDraws(column.first_state);
  std::size_t y = 0;
  for (; y < mirrored.begin; y += 16) {
    const __m512 level = DitheredLevels(c, LoadStarts(entry + y, shade_start));
    _mm512_storeu_ps(levels + y, level);
    StoreColours(ShadeSixteenRows(c, level, first, not_finite), colours + y);
    first = SixteenRowsOn(c, first);
  }
  const __m512i reversed = MirrorIndexOf(starts.mirror_row);
  for (; y < mirrored.end; y += 16) {
    StoreColours(ShadeSixteenRows(c, MirroredLevels(levels, starts.mirror_row, y, reversed), first,
                                  not_finite),
                 colours + y);
    first = SixteenRowsOn(c, first);
  }
  for (; y < whole_vectors; y += 16) {
    const __m512 level = DitheredLevels(c, LoadStarts(entry + y, shade_start));
    StoreColours(ShadeSixteenRows(c, level, first, not_finite), colours + y);
    first = SixteenRowsOn(c, first);
  }
  if (y < all) {
    const std::int32_t mirror = starts.mirror_row;
    __m512 level;
    if (mirrored.begin > static_cast<std::size_t>(std::max(mirror, 0)) &&
        y > static_cast<std::size_t>(mirror) && all - 1 <= static_cast<std::size_t>(2 * mirror)) {
      level = LastMirroredLevels(levels, mirror, y);
    } else {
      // The last rows with the lanes past the column given a first single
      // of 0, whose level is finite.
      float padded[16] = {};
      for (std::size_t k = 0; y + k < all; ++k) padded[k] = shade_start[entry[y + k]];
      level = DitheredLevels(c, _mm512_loadu_ps(padded));
    }
    const auto rows_left = static_cast<__mmask16>((1u << (all - y)) - 1u);
    _mm512_mask_cvtepi32_storeu_epi8(colours + y, rows_left,
                                     ShadeSixteenRows(c, level, first, not_finite));
  }
  return not_finite == 0;
}

}  // namespace

const Kernel kAvx512Kernel{FormLevelsAvx2, StoreColoursAvx2, ShadeColumnAvx512};

}  // namespace ripple::lanes

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

// The column's colours eight rows a vector. Only this file uses AVX2, and
// only in functions compiled for it: the program calls them only after the
// processor has said it has the instructions.
#include "display/column_lanes_kernel.h"

#if RIPPLE_LANES_AVX2

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "display/shading.h"

#define RIPPLE_AVX2 __attribute__((target("avx2")))
// The steps of a kernel's loop: always folded into it, where the constants
// stay in registers (called, they are read back from memory each time).
#define RIPPLE_AVX2_STEP __attribute__((target("avx2"), always_inline)) inline

namespace ripple::lanes {

namespace {

// The constants of the loop, held in registers for the whole column.
struct Constants {
  __m256 three, one, seven_and_a_half, dither;
  __m256i start, mask, step_multiplier, step_increment;
  __m256 noise_step, shift, near_half, lowest, highest;
  __m256i low_bytes, halves_low_words;
};

// 1.5 * 2^23, as RoundSmallSingle adds it: the sum's low bits are the
// nearest whole number.
constexpr float kShift = 12582912.0f;

// Sixteen steps of the generator: from a row's draws to those eight rows
// further down.
constexpr Jump kEightRows = [] {
  Jump jump;
  for (int k = 0; k < 16; ++k) jump = Then(jump, kOneStep);
  return jump;
}();

// The first draws of eight rows on from those given. Only their low 24
// bits are the draws: the low 24 bits of a product or a sum depend only on
// the low 24 bits of its operands, so the mask is left to the one who reads
// them, and the chain from one vector to the next is a multiply and an add.
RIPPLE_AVX2_STEP __m256i EightRowsOn(__m256i first) {
  const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(kEightRows.multiplier));
  const __m256i increment = _mm256_set1_epi32(static_cast<int>(kEightRows.increment));
  return _mm256_add_epi32(_mm256_mullo_epi32(first, multiplier), increment);
}

// The storing step has its levels dithered already.
constexpr float kNoDither[2] = {0.0f, 0.0f};

RIPPLE_AVX2 Constants ConstantsOf(const float dither[2], std::uint32_t first_state) {
  if (dither == nullptr) dither = kNoDither;
  Constants c;
  c.three = _mm256_set1_ps(3.0f);
  c.one = _mm256_set1_ps(1.0f);
  c.seven_and_a_half = _mm256_set1_ps(7.5f);
  // Eight rows from an even one: the offsets alternate, even row first.
  c.dither = _mm256_setr_ps(dither[0], dither[1], dither[0], dither[1], dither[0], dither[1],
                            dither[0], dither[1]);
  c.start = _mm256_set1_epi32(static_cast<int>(first_state));
  c.mask = _mm256_set1_epi32(static_cast<int>(RandomState::kMask));
  c.step_multiplier = _mm256_set1_epi32(static_cast<int>(RandomState::kMultiplier));
  c.step_increment = _mm256_set1_epi32(static_cast<int>(RandomState::kIncrement));
  c.noise_step = _mm256_set1_ps(static_cast<float>(shading::kNoiseStep));
  c.shift = _mm256_set1_ps(kShift);
  c.near_half = _mm256_set1_ps(0.5f - 0x1p-18f);
  c.lowest = _mm256_set1_ps(kShift);
  c.highest = _mm256_set1_ps(kShift + 15.0f);
  // The low byte of each 32-bit lane, four to a 128-bit half.
  c.low_bytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4,
                                 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  c.halves_low_words = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  return c;
}

// R1 of rows y .. y + 7, jumped from the column's first state by the
// table; each next eight rows' are sixteen steps on from these.
RIPPLE_AVX2_STEP __m256i FirstDrawsOf(const Constants& c, std::size_t y) {
  const __m256i multiplier =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kFirstDraws.multiplier[y]));
  const __m256i increment =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&kFirstDraws.increment[y]));
  return _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(multiplier, c.start), increment),
                          c.mask);
}

// The same eight rows' R2 (one step on from R1), as R1 - R2 in units of
// 2^-24; `first` need only be right in its low 24 bits.
RIPPLE_AVX2_STEP __m256i DrawsOf(const Constants& c, __m256i first) {
  const __m256i second = _mm256_and_si256(
      _mm256_add_epi32(_mm256_mullo_epi32(first, c.step_multiplier), c.step_increment), c.mask);
  return _mm256_sub_epi32(_mm256_and_si256(first, c.mask), second);
}

// Marks in not_finite the rows whose level is an infinity or a NaN.
RIPPLE_AVX2_STEP void MarkNotFinite(__m256 level, __m256i& not_finite) {
  const __m256i exponent_bits = _mm256_set1_epi32(0x7F800000);
  const __m256i exponent = _mm256_and_si256(_mm256_castps_si256(level), exponent_bits);
  not_finite = _mm256_or_si256(not_finite, _mm256_cmpeq_epi32(exponent, exponent_bits));
}

// The dithered levels of eight rows from their first singles, as the
// shading forms them.
RIPPLE_AVX2_STEP __m256 DitheredLevels(const Constants& c, __m256 starts) {
  __m256 level = _mm256_mul_ps(c.three, starts);
  level = _mm256_add_ps(level, c.one);
  level = _mm256_mul_ps(level, c.seven_and_a_half);
  return _mm256_add_ps(level, c.dither);
}

// The colour indices of eight rows as ShadeRow forms them, in the low
// eight bytes: the jitter and its sum with the level in doubles (both
// exact while the sum is below 16), the rounding, then the clamps as MINPS
// and MAXPS take their operands.
RIPPLE_AVX2 __m128i ShadeInDoubles(__m256 level, __m256i draws) {
  const __m256d noise_step = _mm256_set1_pd(shading::kNoiseStep);
  const __m256d jitter_low =
      _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(draws)), noise_step);
  const __m256d jitter_high =
      _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(draws, 1)), noise_step);
  const __m256d sum_low = _mm256_add_pd(jitter_low, _mm256_cvtps_pd(_mm256_castps256_ps128(level)));
  const __m256d sum_high =
      _mm256_add_pd(jitter_high, _mm256_cvtps_pd(_mm256_extractf128_ps(level, 1)));
  __m256 rounded = _mm256_set_m128(_mm256_cvtpd_ps(sum_high), _mm256_cvtpd_ps(sum_low));
  const __m256 shift = _mm256_set1_ps(kShift);
  rounded = _mm256_sub_ps(_mm256_add_ps(rounded, shift), shift);
  rounded = _mm256_min_ps(_mm256_set1_ps(15.0f), rounded);  // 15 < r ? 15 : r
  rounded = _mm256_max_ps(_mm256_setzero_ps(), rounded);    // 0 > r ? 0 : r
  const __m256i whole = _mm256_cvttps_epi32(rounded);
  const __m128i words =
      _mm_packus_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
  return _mm_packus_epi16(words, words);
}

// Rows y .. y + 7 from their dithered levels. The sum with the jitter is
// taken in singles: R1 - R2 is below 2^24 in magnitude, so it converts
// exactly, and the jitter is off by at most 2^-26 and the sum, below 16, by
// at most 2^-21 more. The exact sum's single (the shading's) is within
// 2^-21 of the exact sum, so the two singles differ by less than 2^-19.9:
// where the sum in singles lies further than 2^-18 from every half, both
// round to the same whole number. (Nearer than that they can part only on
// a tie in singles; the margin is wide on purpose.) A lane nearer a half,
// or with a sum that is not finite, has the vector taken again in doubles,
// as ShadeRow takes it. A sum of 16 or more, or -1 or less, clamps to 15
// or 0 either way. The clamps then come on the sum with the shift still in
// it, whose low byte is the whole number.
//
// A level that is not finite makes its sum not finite, and so its vector
// doubtful: the kernel that forms its own levels marks such rows in
// not_finite there, off the common path, when it passes not_finite.
RIPPLE_AVX2_STEP __m128i ShadeEightRows(const Constants& c, __m256 level, __m256i first,
                                        __m256i* not_finite = nullptr) {
  const __m256i draws = DrawsOf(c, first);
  const __m256 jitter = _mm256_mul_ps(_mm256_cvtepi32_ps(draws), c.noise_step);
  const __m256 sum = _mm256_add_ps(jitter, level);
  __m256 shifted = _mm256_add_ps(sum, c.shift);
  const __m256 off_whole = _mm256_sub_ps(sum, _mm256_sub_ps(shifted, c.shift));
  const __m256 distance = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), off_whole);
  // Not below the margin, or unordered: a NaN where the sum is not finite.
  const __m256 doubtful = _mm256_cmp_ps(distance, c.near_half, _CMP_NLT_UQ);
  if (_mm256_movemask_ps(doubtful) != 0) {
    if (not_finite != nullptr) MarkNotFinite(level, *not_finite);
    return ShadeInDoubles(level, draws);
  }

  shifted = _mm256_min_ps(c.highest, shifted);  // 15 < r ? 15 : r, the shift kept
  shifted = _mm256_max_ps(c.lowest, shifted);   // 0 > r ? 0 : r
  const __m256i bytes = _mm256_shuffle_epi8(_mm256_castps_si256(shifted), c.low_bytes);
  // The two halves' four bytes side by side: one permutation across the
  // halves, where an extraction and an unpacking took two.
  return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, c.halves_low_words));
}

// The dithered levels of eight rows from their first singles, as the
// shading forms them; marks in not_finite the rows where one is an
// infinity or a NaN.
RIPPLE_AVX2_STEP __m256 LevelsOf(const Constants& c, __m256 starts, __m256i& not_finite) {
  const __m256 level = DitheredLevels(c, starts);
  MarkNotFinite(level, not_finite);
  return level;
}

RIPPLE_AVX2_STEP __m256 LoadStarts(const std::uint16_t* entry, const float* shade_start) {
  // One load each: the processors this runs on gather more slowly than
  // they load eight singles and insert them.
  const __m128 low = _mm_setr_ps(shade_start[entry[0]], shade_start[entry[1]],
                                 shade_start[entry[2]], shade_start[entry[3]]);
  const __m128 high = _mm_setr_ps(shade_start[entry[4]], shade_start[entry[5]],
                                  shade_start[entry[6]], shade_start[entry[7]]);
  return _mm256_set_m128(high, low);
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
  const auto below = static_cast<std::size_t>(mirror / 8 + 1) * 8;
  const std::int64_t last_start = std::int64_t{2} * mirror - 7;
  if (last_start < static_cast<std::int64_t>(below)) return {};
  const std::size_t end = static_cast<std::size_t>(last_start / 8) * 8 + 8;
  return {std::min(below, whole_vectors), std::min(end, whole_vectors)};
}

// The levels of rows y .. y + 7, below the source: those of rows
// 2 * mirror - y - 7 .. 2 * mirror - y, in the other order.
RIPPLE_AVX2_STEP __m256 MirroredLevels(const float* levels, std::int32_t mirror, std::size_t y) {
  const __m256 above = _mm256_loadu_ps(levels + (static_cast<std::size_t>(2 * mirror) - y - 7));
  return _mm256_permutevar8x32_ps(above, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

// The levels of the last rows y .. of a column, below the source and all
// mirroring rows whose levels are kept: row y + k takes that of row
// 2 * mirror - y - k, and the lanes past the column that of row 0 or of
// one nearer, all kept, so that the vector needs no lookups, and none of
// the scalar stores that would fill one in memory for a load that must
// wait for them all.
RIPPLE_AVX2_STEP __m256 LastMirroredLevels(const float* levels, std::int32_t mirror,
                                           std::size_t y) {
  const std::int64_t top = std::int64_t{2} * mirror - static_cast<std::int64_t>(y);
  const std::int64_t base = std::max<std::int64_t>(top - 7, 0);
  const __m256i rows = _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int>(top - base)),
                                        _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i index = _mm256_max_epi32(rows, _mm256_setzero_si256());
  return _mm256_permutevar8x32_ps(_mm256_loadu_ps(levels + base), index);
}

// Eight rows' colours stored from their levels and first draws; the first
// draws of the eight rows after them.
RIPPLE_AVX2_STEP __m256i ShadeAndStep(const Constants& c, __m256 level, __m256i first,
                                      __m256i& not_finite, std::uint8_t* colours) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(colours),
                   ShadeEightRows(c, level, first, &not_finite));
  return EightRowsOn(first);
}

// Both steps in one pass: each vector's levels go straight to its colours.
RIPPLE_AVX2 bool ShadeColumnAvx2(ColumnStarts starts, const float dither[2], LaneColumn& column,
                                 std::uint8_t* colours) {
  const Constants c = ConstantsOf(dither, column.first_state);
  const std::uint16_t* entry = starts.entry_of_row;
  const float* shade_start = starts.shade_start_of_entry;
  __m256i not_finite = _mm256_setzero_si256();
  const auto all = static_cast<std::size_t>(column.rows);
  const std::size_t whole_vectors = all & ~std::size_t{7};
  // The levels are kept only as far as rows below the source look back.
  const MirroredVectors mirrored = MirroredVectorsOf(starts.mirror_row, whole_vectors);
  float* levels = column.levels.data();
  __m256i first = FirstDrawsOf(c, 0);
  std::size_t y = 0;
  for (; y < mirrored.begin; y += 8) {
    const __m256 level = DitheredLevels(c, LoadStarts(entry + y, shade_start));
    _mm256_store_ps(levels + y, level);
    first = ShadeAndStep(c, level, first, not_finite, colours + y);
  }
  for (; y < mirrored.end; y += 8) {
    first = ShadeAndStep(c, MirroredLevels(levels, starts.mirror_row, y), first, not_finite,
                         colours + y);
  }
  for (; y < whole_vectors; y += 8) {
    const __m256 level = DitheredLevels(c, LoadStarts(entry + y, shade_start));
    first = ShadeAndStep(c, level, first, not_finite, colours + y);
  }
  if (y < all) {
    const std::int32_t mirror = starts.mirror_row;
    __m256 level;
    if (mirrored.begin > static_cast<std::size_t>(std::max(mirror, 0)) &&
        y > static_cast<std::size_t>(mirror) && all - 1 <= static_cast<std::size_t>(2 * mirror)) {
      level = LastMirroredLevels(levels, mirror, y);
    } else {
      // The last rows with the lanes past the column given a first single
      // of 0, whose level is finite.
      alignas(32) float padded[8] = {};
      for (std::size_t k = 0; y + k < all; ++k) padded[k] = shade_start[entry[y + k]];
      level = DitheredLevels(c, _mm256_load_ps(padded));
    }
    auto bytes =
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(ShadeEightRows(c, level, first, &not_finite)));
    for (; y < all; ++y, bytes >>= 8) colours[y] = static_cast<std::uint8_t>(bytes);
  }
  return _mm256_testz_si256(not_finite, not_finite) != 0;
}

}  // namespace

RIPPLE_AVX2 bool FormLevelsAvx2(ColumnStarts starts, const float dither[2], LaneColumn& column) {
  const Constants c = ConstantsOf(dither, column.first_state);
  const std::uint16_t* entry = starts.entry_of_row;
  const float* shade_start = starts.shade_start_of_entry;
  float* levels = column.levels.data();
  __m256i not_finite = _mm256_setzero_si256();
  const auto all = static_cast<std::size_t>(column.rows);
  const std::size_t whole_vectors = all & ~std::size_t{7};
  const MirroredVectors mirrored = MirroredVectorsOf(starts.mirror_row, whole_vectors);
  std::size_t y = 0;
  for (; y < mirrored.begin; y += 8) {
    _mm256_store_ps(levels + y, LevelsOf(c, LoadStarts(entry + y, shade_start), not_finite));
  }
  for (; y < mirrored.end; y += 8) {
    _mm256_store_ps(levels + y, MirroredLevels(levels, starts.mirror_row, y));
  }
  for (; y < whole_vectors; y += 8) {
    _mm256_store_ps(levels + y, LevelsOf(c, LoadStarts(entry + y, shade_start), not_finite));
  }
  if (y < all) {
    // The last rows with the lanes past the column given a first single of
    // 0, whose level is finite.
    alignas(32) float padded[8] = {};
    for (std::size_t k = 0; y + k < all; ++k) padded[k] = shade_start[entry[y + k]];
    _mm256_store_ps(levels + y, LevelsOf(c, _mm256_load_ps(padded), not_finite));
    y += 8;
  }
  // A vector that starts in the last rows reads up to seven past them.
  static_assert(kMaxLaneRows % 8 == 0, "the vector past the last rows is in the levels");
  _mm256_store_ps(levels + y, _mm256_setzero_ps());
  return _mm256_testz_si256(not_finite, not_finite) != 0;
}

RIPPLE_AVX2 void StoreColoursAvx2(const LaneColumn& column, std::int32_t begin, std::int32_t end,
                                  std::uint8_t* pixel, std::ptrdiff_t stride) {
  const Constants c = ConstantsOf(nullptr, column.first_state);
  const float* levels = column.levels.data();
  auto y = static_cast<std::size_t>(begin);
  const auto last = static_cast<std::size_t>(end);
  __m256i first = FirstDrawsOf(c, y);
  for (; y + 8 <= last; y += 8) {
    auto bytes = static_cast<std::uint64_t>(
        _mm_cvtsi128_si64(ShadeEightRows(c, _mm256_loadu_ps(levels + y), first)));
    for (int k = 0; k < 8; ++k, pixel += stride, bytes >>= 8) {
      *pixel = static_cast<std::uint8_t>(bytes);
    }
    first = EightRowsOn(first);
  }
  if (y < last) {
    auto bytes = static_cast<std::uint64_t>(
        _mm_cvtsi128_si64(ShadeEightRows(c, _mm256_loadu_ps(levels + y), first)));
    for (; y < last; ++y, pixel += stride, bytes >>= 8) *pixel = static_cast<std::uint8_t>(bytes);
  }
}

const Kernel kAvx2Kernel{FormLevelsAvx2, StoreColoursAvx2, ShadeColumnAvx2};

}  // namespace ripple::lanes

#endif

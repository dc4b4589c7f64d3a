// The cosine in double arithmetic, for a first look at a value that the
// correctly rounded cosine confirms where the look cannot decide: one
// argument at a time, and a run of them four at a time with AVX2 where the
// processor has it (the same operations on each lane, so the same values).
#include <cstdint>
#include <limits>

#include "services/elementary.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define RIPPLE_ESTIMATE_AVX2 1
#include <immintrin.h>
#else
#define RIPPLE_ESTIMATE_AVX2 0
#endif

namespace ripple::elementary {

namespace {

// 2/pi, the double nearest.
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// pi/2 in three parts: the first two of 33 bits, so that k times either is
// exact for k < 2^20, the third the rest rounded (2^-122 from pi/2).
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;

// Taylor coefficients 1/n!, each the double nearest.
constexpr double InverseFactorial(int n) {
  double factorial = 1.0;
  for (int i = 2; i <= n; ++i) factorial *= i;
  return 1.0 / factorial;
}

// sin r and cos r for |r| <= 0.786 (pi/4 and a little): up to r^17 and
// r^18, where the first term left out is below 2^-62 of the result.
double SineNear(double r) {
  const double z = r * r;
  double sum = InverseFactorial(17);
  for (int n = 15; n >= 3; n -= 2) sum = (n % 4 == 1 ? 1.0 : -1.0) * InverseFactorial(n) + z * sum;
  // The terms were signed as the series signs them: + r^5/5!, - r^3/3!...
  return r + r * z * sum;
}

double CosineNear(double r) {
  const double z = r * r;
  double sum = -InverseFactorial(18);
  for (int n = 16; n >= 4; n -= 2) sum = (n % 4 == 0 ? 1.0 : -1.0) * InverseFactorial(n) + z * sum;
  return 1.0 - 0.5 * z + z * z * sum;
}

// The largest magnitude the reduction takes: k stays below 2^20.
constexpr double kLargest = 0x1p19;

void CosineEstimatesOneByOne(const double* w, double* estimate, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) estimate[k] = CosineEstimate(w[k]);
}

#if RIPPLE_ESTIMATE_AVX2

#define RIPPLE_AVX2 __attribute__((target("avx2")))

// The series of SineNear and CosineNear, the same operations in the same
// order on four arguments.
RIPPLE_AVX2 inline __m256d SineNear4(__m256d r) {
  const __m256d z = _mm256_mul_pd(r, r);
  __m256d sum = _mm256_set1_pd(InverseFactorial(17));
  for (int n = 15; n >= 3; n -= 2) {
    sum = _mm256_add_pd(_mm256_set1_pd((n % 4 == 1 ? 1.0 : -1.0) * InverseFactorial(n)),
                        _mm256_mul_pd(z, sum));
  }
  return _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, z), sum));
}

RIPPLE_AVX2 inline __m256d CosineNear4(__m256d r) {
  const __m256d z = _mm256_mul_pd(r, r);
  __m256d sum = _mm256_set1_pd(-InverseFactorial(18));
  for (int n = 16; n >= 4; n -= 2) {
    sum = _mm256_add_pd(_mm256_set1_pd((n % 4 == 0 ? 1.0 : -1.0) * InverseFactorial(n)),
                        _mm256_mul_pd(z, sum));
  }
  return _mm256_add_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_mul_pd(_mm256_set1_pd(0.5), z)),
                       _mm256_mul_pd(_mm256_mul_pd(z, z), sum));
}

// CosineEstimate of four arguments below kLargest in magnitude. Both
// series are summed and each lane takes the one its quarter turn names:
// cos r, -sin r, -cos r, sin r for k = 0, 1, 2, 3 modulo 4.
RIPPLE_AVX2 inline __m256d CosineEstimate4(__m256d w) {
  const __m256d negative = _mm256_cmp_pd(w, _mm256_setzero_pd(), _CMP_LT_OQ);
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d magnitude = _mm256_blendv_pd(w, _mm256_xor_pd(w, sign), negative);
  // Truncated, as the conversion of a non-negative double to int32 is.
  const __m128i k = _mm256_cvttpd_epi32(
      _mm256_add_pd(_mm256_mul_pd(magnitude, _mm256_set1_pd(kTwoOverPi)), _mm256_set1_pd(0.5)));
  const __m256d kd = _mm256_cvtepi32_pd(k);
  const __m256d r = _mm256_sub_pd(
      _mm256_sub_pd(_mm256_sub_pd(magnitude, _mm256_mul_pd(kd, _mm256_set1_pd(kHalfPi1))),
                    _mm256_mul_pd(kd, _mm256_set1_pd(kHalfPi2))),
      _mm256_mul_pd(kd, _mm256_set1_pd(kHalfPi3)));
  const __m256i quarter = _mm256_cvtepi32_epi64(k);
  const __m256i odd = _mm256_slli_epi64(quarter, 63);
  // Negated where bit 0 and bit 1 of k differ: k = 1 and 2 modulo 4.
  const __m256i negated =
      _mm256_slli_epi64(_mm256_xor_si256(quarter, _mm256_srli_epi64(quarter, 1)), 63);
  const __m256d chosen = _mm256_blendv_pd(CosineNear4(r), SineNear4(r), _mm256_castsi256_pd(odd));
  return _mm256_xor_pd(chosen, _mm256_castsi256_pd(negated));
}

RIPPLE_AVX2 void CosineEstimatesAvx2(const double* w, double* estimate, std::size_t count) {
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m256d arguments = _mm256_loadu_pd(w + k);
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), arguments);
    // Not below the largest, or unordered: a NaN, which the one-by-one
    // estimate gives.
    const __m256d outside = _mm256_cmp_pd(magnitude, _mm256_set1_pd(kLargest), _CMP_NLT_UQ);
    if (_mm256_movemask_pd(outside) != 0) {
      CosineEstimatesOneByOne(w + k, estimate + k, 4);
      continue;
    }
    _mm256_storeu_pd(estimate + k, CosineEstimate4(arguments));
  }
  CosineEstimatesOneByOne(w + k, estimate + k, count - k);
}

#endif

}  // namespace

// The argument less k pi/2 is wrong by less than 2^-52 of itself and 2^-99
// (k < 2^20); the series add a few units of the last place.
double CosineEstimate(double w) {
  const double magnitude = w < 0 ? -w : w;
  if (!(magnitude < kLargest)) return std::numeric_limits<double>::quiet_NaN();
  const auto k = static_cast<std::int32_t>(magnitude * kTwoOverPi + 0.5);
  const double kd = k;
  const double r = ((magnitude - kd * kHalfPi1) - kd * kHalfPi2) - kd * kHalfPi3;
  switch (k % 4) {
    case 0:
      return CosineNear(r);
    case 1:
      return -SineNear(r);
    case 2:
      return -CosineNear(r);
    default:
      return SineNear(r);
  }
}

void CosineEstimates(const double* w, double* estimate, std::size_t count, EstimateKernel kernel) {
#if RIPPLE_ESTIMATE_AVX2
  if (kernel == EstimateKernel::kAvx2 && EstimateKernelRuns(kernel)) {
    CosineEstimatesAvx2(w, estimate, count);
    return;
  }
#endif
  (void)kernel;
  CosineEstimatesOneByOne(w, estimate, count);
}

bool EstimateKernelRuns(EstimateKernel kernel) {
  switch (kernel) {
    case EstimateKernel::kOneByOne:
      return true;
    case EstimateKernel::kAvx2:
#if RIPPLE_ESTIMATE_AVX2
      return __builtin_cpu_supports("avx2") != 0;
#else
      return false;
#endif
  }
  return false;
}

EstimateKernel FastestEstimateKernel() {
  static const EstimateKernel fastest =
      EstimateKernelRuns(EstimateKernel::kAvx2) ? EstimateKernel::kAvx2 : EstimateKernel::kOneByOne;
  return fastest;
}

}  // namespace ripple::elementary

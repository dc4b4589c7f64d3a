#pragma once

#include <cstddef>
#include <cstdint>

// The elementary functions of the pictures, written once for both
// arithmetics: each result is the exact value rounded once to a 64-bit
// significand, to nearest, so that it is the same number on every machine
// and with every C library. They work on integers only: a first attempt at
// 128 bits, and where its error bound does not settle the rounding, again
// at 256, 512 and 1,024 bits.
namespace ripple::elementary {

// A finite non-zero value of the extended format: significand times
// 2^(exponent - 63), with bit 63 of the significand set.
struct ExtendedBits {
  bool negative = false;
  std::int32_t exponent = 0;
  std::uint64_t significand = 0;
  friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

// Sine and cosine of x, for |x| < 2^32 (the callers refuse more).
ExtendedBits SineOf(ExtendedBits x);
ExtendedBits CosineOf(ExtendedBits x);
// The arc tangent, between -pi/2 and pi/2.
ExtendedBits ArcTangentOf(ExtendedBits x);
// base^exponent for a positive base, where |exponent * log2(base)| is
// below 2^20 (the callers refuse or settle more). A result exactly half-way
// between two extended values (only a few powers with integer or
// half-integer exponents can be one) goes to the even one.
ExtendedBits PowerOf(ExtendedBits base, ExtendedBits exponent);
// Whether x is a whole number, and an odd one.
inline bool IsInteger(const ExtendedBits& x) {
  if (x.exponent >= 63) return true;
  if (x.exponent < 0) return false;
  return (x.significand << (x.exponent + 1)) == 0;
}
inline bool IsOdd(const ExtendedBits& x) {
  return IsInteger(x) && x.exponent <= 63 && ((x.significand >> (63 - x.exponent)) & 1) != 0;
}

// exponent * log2(base) for a positive base, to within a unit in the 50th
// bit: enough to tell a power far outside the extended range.
double Log2Times(ExtendedBits base, ExtendedBits exponent);

// The cosine of a double, in double arithmetic: within
// kCosineEstimateRelative * |cos w| + kCosineEstimateAbsolute of the true
// value for |w| < 2^19, and a NaN beyond (or for a NaN). For a first look
// that a caller confirms with CosineOf where the estimate cannot decide.
double CosineEstimate(double w);
inline constexpr double kCosineEstimateRelative = 0x1p-48;
inline constexpr double kCosineEstimateAbsolute = 0x1p-96;

// The ways a run of estimates can be worked out: one by one on any
// processor, or four at a time where the processor has AVX2.
enum class EstimateKernel { kOneByOne, kAvx2 };
bool EstimateKernelRuns(EstimateKernel kernel);
EstimateKernel FastestEstimateKernel();

// CosineEstimate of each of w[0 .. count - 1], into estimate[]: the same
// values whichever kernel works them out (one the processor does not run
// is taken one by one).
void CosineEstimates(const double* w, double* estimate, std::size_t count,
                     EstimateKernel kernel = FastestEstimateKernel());

}  // namespace ripple::elementary

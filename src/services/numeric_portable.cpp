// The numeric services on IEEE double and single arithmetic, for machines
// without the x87.
//
// Which statements need the emulated format: the generator, Remainder32
// and the shading's single-precision steps are integer or single
// arithmetic in both builds (one operation on two singles rounded to 64
// bits and then to 24 equals IEEE single arithmetic, as 64 >= 2 * 24 + 2),
// and the jitter sum is exact in double (see JitteredLevel). Everything
// else the wave display stores rounds twice on the x87, to 64 bits and
// then to 53 or 24 (the distance's square root, the amplitude's quotients,
// the phase's product and difference, the trace's envelope), or depends on
// a 64-bit intermediate (29 x FieldCos before its rounding to an integer):
// there a plain double evaluation would round once, or too early, and
// lands on another value now and then. Those statements are written with
// Extended, which here is the emulation.
#include <cfenv>
#include <cmath>
#include <limits>

#include "services/numeric.h"
#include "services/runtime_error.h"

namespace ripple {

// The elementary functions, with the same refusals as on the x87.
namespace {

// Beyond 2^31 the x87's partial tangent no longer reduces its argument.
const Extended kTrigLimit = 2147483648.0;
constexpr double kPowerExponentLimit = 32767.5;

// Sine and cosine in double-double arithmetic: each value an unevaluated
// sum hi + lo of two doubles, about 106 bits, from the error-free sum and
// product of two doubles (which need rounding to nearest and no
// contraction of a * b + c, both in force in this build). The result is
// then rounded once to 64 bits, which lands on the x87 format's nearest
// value unless the true one lies within 2^-40 of its units of a half.
struct DoubleDouble {
  double hi = 0.0;
  double lo = 0.0;
};

DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double b_part = s - a;
  return {s, (a - (s - b_part)) + (b - b_part)};
}

DoubleDouble FastTwoSum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

DoubleDouble TwoProduct(double a, double b) {
  // Veltkamp's split of each factor into two halves of 26 bits.
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const auto split = [](double v, double& high, double& low) {
    const double t = kSplitter * v;
    high = t - (t - v);
    low = v - high;
  };
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  const double p = a * b;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DoubleDouble Negated(DoubleDouble a) {
  return {-a.hi, -a.lo};
}

DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
  DoubleDouble s = TwoSum(a.hi, b.hi);
  const DoubleDouble t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = FastTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return FastTwoSum(s.hi, s.lo);
}

DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
  DoubleDouble p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return FastTwoSum(p.hi, p.lo);
}

DoubleDouble DivideBy(DoubleDouble a, double d) {
  const double q = a.hi / d;
  const DoubleDouble p = TwoProduct(q, d);
  const double r = (((a.hi - p.hi) - p.lo) + a.lo) / d;
  return FastTwoSum(q, r);
}

// pi/2 as three doubles, 159 bits.
constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
constexpr double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;

// The Taylor series of sine and cosine for |x| <= pi/4 by Horner's rule,
// with the coefficients (-1)^n / (2n+1)! and (-1)^n / (2n)! in
// double-double: up to x^29 and x^28, where the first term left out is
// below 2^-110 of the result.
constexpr int kSeriesTerms = 15;

struct SeriesCoefficients {
  DoubleDouble sine[kSeriesTerms];
  DoubleDouble cosine[kSeriesTerms];
  SeriesCoefficients() {
    DoubleDouble reciprocal{1.0, 0.0};  // 1 / k!
    for (int k = 0; k < 2 * kSeriesTerms; ++k) {
      if (k > 0) reciprocal = DivideBy(reciprocal, k);
      const DoubleDouble signed_value = (k / 2) % 2 == 0 ? reciprocal : Negated(reciprocal);
      if (k % 2 == 0) {
        cosine[k / 2] = signed_value;
      } else {
        sine[k / 2] = signed_value;
      }
    }
  }
};

const SeriesCoefficients& Coefficients() {
  static const SeriesCoefficients coefficients;
  return coefficients;
}

// The terms from x^10 on are below 2^-28 of the sum, so they are summed
// in plain double (their error stays below 2^-80 of the result), and only
// the first five in double-double.
constexpr int kDoubleDoubleTerms = 5;

DoubleDouble Series(const DoubleDouble (&coefficients)[kSeriesTerms], DoubleDouble x2) {
  double tail = coefficients[kSeriesTerms - 1].hi;
  for (int n = kSeriesTerms - 2; n >= kDoubleDoubleTerms; --n) {
    tail = tail * x2.hi + coefficients[n].hi;
  }
  DoubleDouble sum{tail, 0.0};
  for (int n = kDoubleDoubleTerms - 1; n >= 0; --n) sum = Add(Multiply(sum, x2), coefficients[n]);
  return sum;
}

enum class Function { kSine, kCosine };

// Sine or cosine of |x|: |x| less the nearest multiple k of pi/2, then the
// quadrant's identity, so that only one series is summed.
DoubleDouble OfMagnitude(const Extended& x, Function function) {
  const Extended magnitude = x.IsNegative() ? -x : x;
  const auto hi = static_cast<double>(magnitude);
  DoubleDouble reduced{hi, static_cast<double>(magnitude - hi)};
  const double k = std::nearbyint(hi / kHalfPi1);
  if (k != 0.0) {
    reduced = Add(reduced, Negated(TwoProduct(k, kHalfPi1)));
    reduced = Add(reduced, Negated(TwoProduct(k, kHalfPi2)));
    reduced = Add(reduced, DoubleDouble{-(k * kHalfPi3), 0.0});
  }
  // sin(r + k pi/2) and cos(r + k pi/2) by the quadrant k mod 4.
  const int quadrant = static_cast<int>(static_cast<long long>(k) % 4);
  const bool use_sine = (function == Function::kSine) == (quadrant % 2 == 0);
  const bool negate =
      function == Function::kSine ? quadrant >= 2 : (quadrant == 1 || quadrant == 2);
  const DoubleDouble x2 = Multiply(reduced, reduced);
  const DoubleDouble value = use_sine ? Multiply(Series(Coefficients().sine, x2), reduced)
                                      : Series(Coefficients().cosine, x2);
  return negate ? Negated(value) : value;
}

Extended Rounded(DoubleDouble value) {
  return Extended(value.hi) + Extended(value.lo);
}

void CheckTrigArgument(const Extended& x) {
  if (x.IsNaN()) Fail(ErrorCode::kOverflow);
  if (x > kTrigLimit || x < -kTrigLimit) Fail(ErrorCode::kIllegalFunctionCall);
}

}  // namespace

const char* NumericsName() {
  return "portable double";
}

double RoundToDouble(Extended value) {
  const auto stored = static_cast<double>(value);
  if (!std::isfinite(stored)) Fail(ErrorCode::kOverflow);
  return stored;
}

float RoundToSingle(Extended value) {
  const auto stored = static_cast<float>(value);
  if (!std::isfinite(stored)) Fail(ErrorCode::kOverflow);
  return stored;
}

std::int16_t RoundToInt16(Extended value) {
  if (value.IsNaN()) Fail(ErrorCode::kOverflow);
  const Extended rounded = NearestInteger(value);
  if (rounded < -32768 || rounded > 32767) Fail(ErrorCode::kOverflow);
  return static_cast<std::int16_t>(static_cast<double>(rounded));
}

Extended SquareRoot(Extended x) {
  if (x.IsNaN()) Fail(ErrorCode::kOverflow);
  if (x < 0) Fail(ErrorCode::kIllegalFunctionCall);
  return SquareRootOf(x);
}

Extended Sin(Extended x) {
  CheckTrigArgument(x);
  if (x.IsZero()) return x;  // keeps the sign of zero
  const Extended magnitude = Rounded(OfMagnitude(x, Function::kSine));
  return x.IsNegative() ? -magnitude : magnitude;
}

Extended Cos(Extended x) {
  CheckTrigArgument(x);
  if (x.IsZero()) return 1;
  return Rounded(OfMagnitude(x, Function::kCosine));
}

// Only Pi = 4 atan(1) needs the arc tangent: the C library's double
// arc tangent of 1 is pi/4 rounded to double, which times 4 is the same
// double as the x87's pi/4 rounded to 64 bits times 4.
Extended Atan(Extended x) {
  if (x.IsNaN()) Fail(ErrorCode::kOverflow);
  return std::atan(static_cast<double>(x));
}

Extended Pow(Extended base, Extended exponent) {
  if (base.IsNaN() || exponent.IsNaN()) Fail(ErrorCode::kOverflow);
  if (base.IsZero()) {
    if (exponent < 0) Fail(ErrorCode::kIllegalFunctionCall);
    return exponent > 0 ? 0 : 1;
  }
  if (base < 0 && NearestInteger(exponent) != exponent) Fail(ErrorCode::kIllegalFunctionCall);
  const auto magnitude = static_cast<double>(base < 0 ? -base : base);
  const double y = static_cast<double>(exponent) * std::log2(magnitude);
  if (y >= kPowerExponentLimit) Fail(ErrorCode::kOverflow);
  if (y <= -kPowerExponentLimit) return 0;
  // The square near the source is the one power the pictures use: the
  // x87 power of a square is the product rounded once to 64 bits, and so
  // is this one. Other powers come from the C library's double power.
  if (exponent == 2) return base * base;
  const Extended result = std::pow(static_cast<double>(base), static_cast<double>(exponent));
  if (result.IsInfinite()) Fail(ErrorCode::kOverflow);
  return result;
}

// Without the x87 there is no precision control: doubles and singles
// round to their own formats, and the emulation to 64 bits.
void InstallFloatingPointEnvironment() {
  std::fesetround(FE_TONEAREST);
}

bool FloatingPointEnvironmentInstalled() {
  return std::fegetround() == FE_TONEAREST;
}

}  // namespace ripple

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

#include "services/elementary.h"
#include "services/extended_parts.h"
#include "services/numeric.h"
#include "services/runtime_error.h"

namespace ripple {

// The elementary functions, with the same refusals as on the x87.
namespace {

// Beyond 2^31 the x87's partial tangent no longer reduces its argument.
const Extended kTrigLimit = 2147483648.0;
constexpr double kPowerExponentLimit = 32767.5;
constexpr std::int32_t kLargestExponent = 16383;

// A finite non-zero value's parts, and back.
elementary::ExtendedBits BitsOf(const Extended& x) {
  return {x.IsNegative(), ExtendedParts::ExponentOf(x), ExtendedParts::SignificandOf(x)};
}

Extended ExtendedOf(const elementary::ExtendedBits& bits) {
  return ExtendedParts::Finite(bits.negative, bits.exponent, bits.significand);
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
  return ExtendedOf(elementary::SineOf(BitsOf(x)));
}

Extended Cos(Extended x) {
  CheckTrigArgument(x);
  if (x.IsZero()) return 1;
  return ExtendedOf(elementary::CosineOf(BitsOf(x)));
}

Extended Atan(Extended x) {
  if (x.IsNaN()) Fail(ErrorCode::kOverflow);
  if (x.IsZero()) return x;
  // At the ends of the range the arc tangent is pi/2 to far more than 64
  // bits, as it is of a value as large as the x87's largest.
  if (x.IsInfinite()) {
    return ExtendedOf(elementary::ArcTangentOf({x.IsNegative(), 16383, ~std::uint64_t{0}}));
  }
  return ExtendedOf(elementary::ArcTangentOf(BitsOf(x)));
}

Extended Pow(Extended base, Extended exponent) {
  if (base.IsNaN() || exponent.IsNaN()) Fail(ErrorCode::kOverflow);
  if (base.IsZero()) {
    if (exponent < 0) Fail(ErrorCode::kIllegalFunctionCall);
    return exponent > 0 ? 0 : 1;
  }
  if (exponent.IsZero()) return 1;
  if (base < 0 && (exponent.IsInfinite() || !elementary::IsInteger(BitsOf(exponent)))) {
    Fail(ErrorCode::kIllegalFunctionCall);
  }
  // The square is the one power of the pictures: the product, rounded once.
  if (exponent == 2) return base * base;
  if (base.IsInfinite() || exponent.IsInfinite()) Fail(ErrorCode::kOverflow);
  elementary::ExtendedBits magnitude = BitsOf(base);
  magnitude.negative = false;
  const double y = elementary::Log2Times(magnitude, BitsOf(exponent));
  if (y >= kPowerExponentLimit) Fail(ErrorCode::kOverflow);
  if (y <= -kPowerExponentLimit) return 0;
  const elementary::ExtendedBits power = elementary::PowerOf(magnitude, BitsOf(exponent));
  // The emulation's exponent has no bound; the x87's largest is 16383.
  if (power.exponent > kLargestExponent) Fail(ErrorCode::kOverflow);
  const Extended result = ExtendedOf(power);
  // A negative base to an odd power keeps its sign.
  return base < 0 && elementary::IsOdd(BitsOf(exponent)) ? -result : result;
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

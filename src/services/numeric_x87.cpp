#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

#include "services/elementary.h"
#include "services/numeric.h"
#include "services/runtime_error.h"

namespace ripple {

namespace {

// Beyond 2^31 the x87's partial tangent no longer reduces its argument.
constexpr Extended kTrigLimit = 2147483648.0L;
// 2^y for y at or beyond this bound is outside the extended range.
constexpr double kPowerExponentLimit = 32767.5;
constexpr std::int32_t kExponentBias = 16383;

// Bits 8 and 9 of the x87 control word select the significand precision;
// 11 is the full 64 bits. Bits 10 and 11 select the rounding, 00 nearest.
constexpr std::uint16_t kPrecisionMask = 0x0300;
constexpr std::uint16_t kPrecision64 = 0x0300;
constexpr std::uint16_t kRoundingMask = 0x0C00;

std::uint16_t ReadX87ControlWord() {
  std::uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

void WriteX87ControlWord(std::uint16_t word) {
  __asm__ volatile("fldcw %0" : : "m"(word));
}

// The extended value's bits and back: on x86 a long double is the 64-bit
// significand, then the sign and the 15-bit exponent biased by 16383.
elementary::ExtendedBits BitsOf(Extended x) {
  unsigned char bytes[10];
  std::memcpy(bytes, &x, sizeof bytes);
  elementary::ExtendedBits bits;
  std::memcpy(&bits.significand, bytes, 8);
  const auto top = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
  bits.negative = (top & 0x8000) != 0;
  bits.exponent = (top & 0x7FFF) - kExponentBias;
  if ((top & 0x7FFF) == 0) {  // subnormal: no leading bit, the exponent of the smallest normal
    const int shift = __builtin_clzll(bits.significand);
    bits.significand <<= shift;
    bits.exponent = 1 - kExponentBias - shift;
  }
  return bits;
}

// Beyond the largest exponent an infinity (which the caller reports), below
// the smallest normal one the subnormal nearest the 64-bit result.
Extended ExtendedOf(elementary::ExtendedBits bits) {
  std::uint64_t significand = bits.significand;
  std::int32_t biased = bits.exponent + kExponentBias;
  if (biased >= 0x7FFF) {
    return bits.negative ? -std::numeric_limits<Extended>::infinity()
                         : std::numeric_limits<Extended>::infinity();
  }
  if (biased <= 0) {
    const int shift = 1 - biased;
    if (shift > 64) {
      significand = 0;
    } else {
      const std::uint64_t kept = shift == 64 ? 0 : significand >> shift;
      const std::uint64_t rest = shift == 64 ? significand : significand << (64 - shift);
      const std::uint64_t half = std::uint64_t{1} << 63;
      significand = kept + ((rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0);
    }
    biased = (significand >> 63) != 0 ? 1 : 0;
  }
  unsigned char bytes[sizeof(Extended)] = {};
  std::memcpy(bytes, &significand, 8);
  const auto top = static_cast<std::uint16_t>((bits.negative ? 0x8000 : 0) | biased);
  bytes[8] = static_cast<unsigned char>(top & 0xFF);
  bytes[9] = static_cast<unsigned char>(top >> 8);
  Extended x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

}  // namespace

Extended Sin(Extended x) {
  if (std::isnan(x)) Fail(ErrorCode::kOverflow);
  if (std::fabs(x) > kTrigLimit) Fail(ErrorCode::kIllegalFunctionCall);
  if (x == 0.0L) return x;  // keeps the sign of zero
  return ExtendedOf(elementary::SineOf(BitsOf(x)));
}

Extended Cos(Extended x) {
  if (std::isnan(x)) Fail(ErrorCode::kOverflow);
  if (std::fabs(x) > kTrigLimit) Fail(ErrorCode::kIllegalFunctionCall);
  if (x == 0.0L) return 1.0L;
  return ExtendedOf(elementary::CosineOf(BitsOf(x)));
}

Extended Atan(Extended x) {
  if (std::isnan(x)) Fail(ErrorCode::kOverflow);
  if (x == 0.0L) return x;
  // At the ends of the range the arc tangent is pi/2 to far more than 64
  // bits, as it is of the largest finite value.
  if (std::isinf(x)) {
    x = x > 0 ? std::numeric_limits<Extended>::max() : -std::numeric_limits<Extended>::max();
  }
  return ExtendedOf(elementary::ArcTangentOf(BitsOf(x)));
}

Extended Pow(Extended base, Extended exponent) {
  if (std::isnan(base) || std::isnan(exponent)) Fail(ErrorCode::kOverflow);
  if (base == 0.0L) {
    if (exponent < 0.0L) Fail(ErrorCode::kIllegalFunctionCall);
    return exponent > 0.0L ? 0.0L : 1.0L;
  }
  if (exponent == 0.0L) return 1.0L;
  if (base < 0.0L && (std::isinf(exponent) || !elementary::IsInteger(BitsOf(exponent)))) {
    Fail(ErrorCode::kIllegalFunctionCall);
  }
  // The square is the one power of the pictures: the product, rounded once.
  if (exponent == 2.0L) return base * base;
  if (std::isinf(base) || std::isinf(exponent)) Fail(ErrorCode::kOverflow);
  const elementary::ExtendedBits magnitude = BitsOf(std::fabs(base));
  const double y = elementary::Log2Times(magnitude, BitsOf(exponent));
  if (y >= kPowerExponentLimit) Fail(ErrorCode::kOverflow);
  if (y <= -kPowerExponentLimit) return 0.0L;
  const Extended result = ExtendedOf(elementary::PowerOf(magnitude, BitsOf(exponent)));
  if (std::isinf(result)) Fail(ErrorCode::kOverflow);
  // A negative base to an odd power keeps its sign.
  return base < 0.0L && elementary::IsOdd(BitsOf(exponent)) ? -result : result;
}

const char* NumericsName() {
  return "x87 extended";
}

void InstallFloatingPointEnvironment() {
  std::fesetround(FE_TONEAREST);
  const std::uint16_t word = ReadX87ControlWord();
  WriteX87ControlWord(static_cast<std::uint16_t>((word & ~kPrecisionMask) | kPrecision64));
}

bool FloatingPointEnvironmentInstalled() {
  const std::uint16_t word = ReadX87ControlWord();
  return std::fegetround() == FE_TONEAREST && (word & kPrecisionMask) == kPrecision64 &&
         (word & kRoundingMask) == 0;
}

}  // namespace ripple

#include <cfenv>
#include <cmath>

#include "services/numeric.h"
#include "services/runtime_error.h"

namespace ripple {

namespace {

// Beyond 2^31 the x87's partial tangent no longer reduces its argument.
constexpr Extended kTrigLimit = 2147483648.0L;
// 2^y for y at or beyond this bound is outside the extended range.
constexpr Extended kPowerExponentLimit = 32767.5L;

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

}  // namespace

Extended Sin(Extended x) {
  if (std::isnan(x)) Fail(ErrorCode::kOverflow);
  if (std::fabs(x) > kTrigLimit) Fail(ErrorCode::kIllegalFunctionCall);
  return std::sin(x);
}

Extended Cos(Extended x) {
  if (std::isnan(x)) Fail(ErrorCode::kOverflow);
  if (std::fabs(x) > kTrigLimit) Fail(ErrorCode::kIllegalFunctionCall);
  return std::cos(x);
}

Extended Atan(Extended x) {
  if (std::isnan(x)) Fail(ErrorCode::kOverflow);
  return std::atan(x);
}

Extended Pow(Extended base, Extended exponent) {
  if (std::isnan(base) || std::isnan(exponent)) Fail(ErrorCode::kOverflow);
  if (base == 0.0L) {
    if (exponent < 0.0L) Fail(ErrorCode::kIllegalFunctionCall);
    return exponent > 0.0L ? 0.0L : 1.0L;
  }
  if (base < 0.0L && std::trunc(exponent) != exponent) Fail(ErrorCode::kIllegalFunctionCall);
  const Extended y = exponent * std::log2(std::fabs(base));
  if (y >= kPowerExponentLimit) Fail(ErrorCode::kOverflow);
  if (y <= -kPowerExponentLimit) return 0.0L;
  // The C library's power is accurate to the last unit and exact for powers
  // of two, so X^2 near the source is X*X to within the last place.
  const Extended result = std::pow(base, exponent);
  if (std::isinf(result)) Fail(ErrorCode::kOverflow);
  return result;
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

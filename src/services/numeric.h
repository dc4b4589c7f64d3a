#pragma once

#include <cmath>
#include <cstdint>

#include "services/runtime_error.h"

// Every intermediate of a real expression is an x87 80-bit extended value
// (64-bit significand), and each statement rounds once when it stores its
// result. Two arithmetics give that format the name Extended: the x87
// itself, as long double, and a portable emulation on IEEE doubles and
// integers for machines without it. The build picks one.
#if defined(RIPPLE_NUMERICS_X87)
#include "services/numeric_x87.h"
#elif defined(RIPPLE_NUMERICS_PORTABLE)
#include "services/numeric_portable.h"
#else
#error "configure the build with RIPPLE_NUMERICS (x87 or portable)"
#endif

namespace ripple {

// The arithmetic in use, for --version and bug reports: "x87 extended" or
// "portable double".
const char* NumericsName();

// The generator's whole state: 24 bits, 0x050000 at start, never reseeded.
struct RandomState {
  static constexpr std::uint32_t kMultiplier = 0xFD43FD;
  static constexpr std::uint32_t kIncrement = 0xC39EC3;
  static constexpr std::uint32_t kMask = 0xFFFFFF;
  std::uint32_t value = 0x050000;
};

// Advances the state one step first, then gives state / 2^24, exact as a
// single: a multiple of 2^-24 in [0, 1).
inline float NextRandom(RandomState& state) {
  state.value =
      (state.value * RandomState::kMultiplier + RandomState::kIncrement) & RandomState::kMask;
  return static_cast<float>(state.value) * (1.0f / 16777216.0f);  // times 2^-24, exact
}

// The three rounding points of the program. Each takes an extended value and
// rounds it once, to nearest with ties to even; a result that does not fit
// (or a NaN, the trace of an invalid operation) ends the program with error 6.
double RoundToDouble(Extended value);
float RoundToSingle(Extended value);
std::int16_t RoundToInt16(Extended value);

// The result of one operation on two singles, stored as a single. Rounding
// the exact result to 64 bits and then to 24 gives the correctly rounded
// single (64 >= 2 * 24 + 2, for sums, products and quotients alike), so
// single arithmetic is the extended evaluation stored as RoundToSingle
// stores it, overflow included.
inline float StoreSingle(float result) {
  if (!std::isfinite(result)) Fail(ErrorCode::kOverflow);
  return result;
}

// Below this magnitude RoundSmallSingle gives the nearest integer.
inline constexpr float kSmallSingleLimit = 4194304.0f;  // 2^22

// The nearest integer, ties to even, of a single below 2^22 in magnitude.
// The sum with 1.5 * 2^23 has no fraction bits left, so the addition
// rounds the fraction away in the installed mode (nearest, ties to even),
// and the subtraction is exact.
inline float RoundSmallSingle(float value) {
  constexpr float kShift = 12582912.0f;  // 1.5 * 2^23
  return (value + kShift) - kShift;
}

// RoundToInt16 of a single, without the trip through the x87 registers;
// large values, infinities and NaNs take the general route.
inline std::int16_t RoundSingleToInt16(float value) {
  if (!(std::fabs(value) < kSmallSingleLimit)) return RoundToInt16(value);
  const float rounded = RoundSmallSingle(value);
  if (rounded < -32768.0f || rounded > 32767.0f) Fail(ErrorCode::kOverflow);
  return static_cast<std::int16_t>(rounded);
}

// The same for a double: below 2^51 in magnitude the sum with 1.5 * 2^52
// keeps no fraction bits and the subtraction is exact, as for a single.
inline std::int16_t RoundDoubleToInt16(double value) {
  constexpr double kShift = 6755399441055744.0;                              // 1.5 * 2^52
  if (!(std::fabs(value) < 2251799813685248.0)) return RoundToInt16(value);  // 2^51
  const double rounded = (value + kShift) - kShift;
  if (rounded < -32768.0 || rounded > 32767.0) Fail(ErrorCode::kOverflow);
  return static_cast<std::int16_t>(rounded);
}

// The remainder of truncating division: the sign of the dividend, smaller
// in magnitude than the divisor. A divisor of 0 is error 11.
inline std::int32_t Remainder32(std::int32_t dividend, std::int32_t divisor) {
  if (divisor == 0) Fail(ErrorCode::kDivisionByZero);
  // The one quotient that does not fit in 32 bits has remainder 0.
  if (divisor == -1) return 0;
  return dividend % divisor;
}

// The elementary functions, on extended values. Errors: a negative square
// root, sine or cosine beyond 2^31 in magnitude, and a power of zero to a
// negative exponent or of a negative base to a fractional one are error 5;
// a power whose exponent times log2(base) reaches 32767.5 is error 6.
Extended SquareRoot(Extended x);
Extended Sin(Extended x);
Extended Cos(Extended x);
Extended Atan(Extended x);
Extended Pow(Extended base, Extended exponent);

// Rounding to nearest, ties to even, with the x87 precision control at the
// full 64-bit significand. Installed once at start; the check tells whether
// it is in force (the tests run it too).
void InstallFloatingPointEnvironment();
bool FloatingPointEnvironmentInstalled();

}  // namespace ripple

#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "services/runtime_error.h"

namespace ripple {

// On x86 with GCC or Clang, long double is the x87 80-bit extended format
// itself, and every operation on it rounds to the 64-bit significand that
// the installed control word selects.
static_assert(LDBL_MANT_DIG == 64,
              "the x87 arithmetic needs long double with a 64-bit significand");
using Extended = long double;

// The rounding points and the square root, described with the other
// functions in numeric.h, are defined here so that they are inlined: they
// sit in every step of the field's tables, and a call passes the extended
// value through memory both ways.
inline double RoundToDouble(Extended value) {
  const double stored = static_cast<double>(value);
  if (!std::isfinite(stored)) Fail(ErrorCode::kOverflow);
  return stored;
}

inline float RoundToSingle(Extended value) {
  const float stored = static_cast<float>(value);
  if (!std::isfinite(stored)) Fail(ErrorCode::kOverflow);
  return stored;
}

inline std::int16_t RoundToInt16(Extended value) {
  if (std::isnan(value)) Fail(ErrorCode::kOverflow);
  // rint rounds in the current mode, which the program keeps at nearest-even.
  const Extended rounded = std::rint(value);
  if (rounded < -32768.0L || rounded > 32767.0L) Fail(ErrorCode::kOverflow);
  // A whole number of 16 bits is exact as a double, whose conversion needs
  // no change of the x87 rounding mode.
  return static_cast<std::int16_t>(static_cast<double>(rounded));
}

// The x87's own square root instruction: IEEE 754 has it correctly
// rounded, here to the 64 bits of the precision control, and no library
// stands between.
inline Extended SquareRoot(Extended x) {
  if (std::isnan(x)) Fail(ErrorCode::kOverflow);
  if (x < 0.0L) Fail(ErrorCode::kIllegalFunctionCall);
  Extended root;
  __asm__("fsqrt" : "=t"(root) : "0"(x));
  return root;
}

}  // namespace ripple

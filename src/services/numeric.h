#pragma once

#include <cfloat>
#include <cstdint>

namespace ripple {

// Every intermediate of a real expression is an x87 80-bit extended value,
// and each statement rounds once when it stores its result. On x86-64 that
// format is long double; anything else would change the pictures.
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended format");
using Extended = long double;

// The generator's whole state: 24 bits, 0x050000 at start, never reseeded.
struct RandomState {
  std::uint32_t value = 0x050000;
};

// Advances the state one step first, then gives state / 2^24, exact as a
// single: a multiple of 2^-24 in [0, 1).
float NextRandom(RandomState& state);

// The three rounding points of the program. Each takes an extended value and
// rounds it once, to nearest with ties to even; a result that does not fit
// (or a NaN, the trace of an invalid operation) ends the program with error 6.
double RoundToDouble(Extended value);
float RoundToSingle(Extended value);
std::int16_t RoundToInt16(Extended value);

// The remainder of truncating division: the sign of the dividend, smaller
// in magnitude than the divisor. A divisor of 0 is error 11.
std::int32_t Remainder32(std::int32_t dividend, std::int32_t divisor);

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

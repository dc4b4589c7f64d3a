// The portable arithmetic's extended format against the rule it follows:
// every operation is the exact result rounded once to a 64-bit
// significand, to nearest with ties to even. Where the compiler also has
// the x87 format, the x87 itself is the reference for many operands.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>

#include "services/bit_cast.h"
#include "services/numeric.h"

namespace ripple {
namespace {

// A 64-bit value as two doubles: the value stored as a double and what
// remains, which is exact.
struct Split {
  double hi, lo;
};

Split SplitOf(Extended x) {
  const auto hi = static_cast<double>(x);
  return {hi, static_cast<double>(x - hi)};
}

// Values worked out by hand, and checked against the x87.
TEST(PortableExtended, RoundsEachOperationOnceToSixtyFourBits) {
  struct Case {
    const char* what;
    Extended result;
    Split expected;
  };
  const Extended one = 1.0;
  const Case cases[] = {
      // A tie goes to the even significand: 1 + 2^-64 is 1, 1 + 3 * 2^-64
      // is 1 + 2^-62; anything beyond the tie rounds up.
      {"1 + 2^-64", one + 0x1p-64, {1.0, 0.0}},
      {"1 + 3*2^-64", (one + 0x1p-63) + 0x1p-64, {1.0, 0x1p-62}},
      {"1 + (2^-64 + 2^-90)", one + (0x1p-64 + 0x1p-90), {1.0, 0x1p-63}},
      // Below 1 the units are 2^-64: 1 - 2^-65 is a tie that goes to 1.
      {"1 - 2^-64", one - 0x1p-64, {1.0, -0x1p-64}},
      {"1 - 2^-65", one - 0x1p-65, {1.0, 0.0}},
      {"2^64 - 1", Extended{0x1p64} - 1.0, {0x1p64, -1.0}},
      {"2^65 - 1", Extended{0x1p65} - 1.0, {0x1p65, 0.0}},
      // (1 + 2^-32)^2 = 1 + 2^-31 + 2^-64, whose last term is a tie.
      {"(1+2^-32)^2", (one + 0x1p-32) * (one + 0x1p-32), {1.0 + 0x1p-31, 0.0}},
      {"(1+2^-32)(1+2^-31)", (one + 0x1p-32) * (one + 0x1p-31), {1.0 + 0x1p-31 + 0x1p-32, 0x1p-63}},
      {"1/3", one / 3.0, {0x1.5555555555555p-2, 0x1.558p-56}},
      {"-2/3", Extended{-2.0} / 3.0, {-0x1.5555555555555p-1, -0x1.558p-55}},
      {"sqrt(2)", SquareRoot(2.0), {0x1.6a09e667f3bcdp+0, -0x1.bep-54}},
      {"sqrt(2^-1000)", SquareRoot(0x1p-1000), {0x1p-500, 0.0}},
      // Beyond the double range in between, then back: 1e300 and a unit.
      {"1e300 * 1e300 / 1e300", Extended{1e300} * 1e300 / 1e300, {1e300, 0x1p+933}},
      {"-0 + -0", Extended{-0.0} + -0.0, {-0.0, 0.0}},
      {"1 - 1", one - one, {0.0, 0.0}},
  };
  for (const Case& c : cases) {
    const Split actual = SplitOf(c.result);
    EXPECT_EQ(BitCast<std::uint64_t>(actual.hi), BitCast<std::uint64_t>(c.expected.hi))
        << c.what << ": " << std::hexfloat << actual.hi;
    EXPECT_EQ(actual.lo, c.expected.lo) << c.what << ": " << std::hexfloat << actual.lo;
  }
}

// Stored below the normal doubles and singles the value rounds once, on
// their subnormal grid; beyond their range it is an infinity.
TEST(PortableExtended, StoresRoundOnceIntoSubnormalsAndOverflowToInfinity) {
  struct Case {
    const char* what;
    double stored;
    double expected;
  };
  const Case cases[] = {
      {"2^-1070", static_cast<double>(Extended{0x1p-1000} * 0x1p-70), 0x1p-1070},
      {"1.5 x 2^-1074, a tie", static_cast<double>(Extended{0x1p-1000} * 0x1.8p-74), 0x1p-1073},
      {"1.25 x 2^-1074", static_cast<double>(Extended{0x1p-1000} * 0x1.4p-74), 0x1p-1074},
      {"-3 x 2^-1060", static_cast<double>(Extended{-0x1p-1000} * 0x1.8p-59), -0x1.8p-1059},
      {"2^1000 x 2^1000", static_cast<double>(Extended{0x1p1000} * 0x1p1000), INFINITY},
      {"single 0.75 x 2^-149", static_cast<float>(Extended{0x1.8p-150}), 0x1p-149},
      {"single 1.5 x 2^-140", static_cast<float>(Extended{-0x1.8p-140}), -0x1.8p-140},
      {"single 2^200", static_cast<float>(Extended{0x1p200}), INFINITY},
      {"single 2^-1000 x 2^-1000", static_cast<float>(Extended{0x1p-1000} * 0x1p-1000), 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BitCast<std::uint64_t>(c.stored), BitCast<std::uint64_t>(c.expected))
        << c.what << ": " << std::hexfloat << c.stored;
  }
}

TEST(PortableExtended, NaNsAndInfinitiesFollowIeeeRules) {
  const Extended inf = INFINITY;
  EXPECT_TRUE((inf - inf).IsNaN());
  EXPECT_TRUE((Extended{0.0} * inf).IsNaN());
  EXPECT_TRUE((Extended{0.0} / 0.0).IsNaN());
  EXPECT_TRUE((Extended{1.0} / 0.0).IsInfinite());
  EXPECT_TRUE((Extended{-1.0} / 0.0).IsNegative());
  EXPECT_TRUE(SquareRootOf(Extended{-1.0}).IsNaN());
  EXPECT_FALSE(Extended{NAN} == Extended{NAN});
  EXPECT_FALSE(Extended{NAN} < 1.0);
  EXPECT_TRUE(Extended{-0.0} == 0.0);
  EXPECT_TRUE(Extended{-inf} < -1e308);
  EXPECT_TRUE(Extended{-2.0} < -1.0);
}

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// The x87 itself, for operands of every kind: random significands, ones
// full of trailing ones and zeros where ties and carries happen, and
// exponents far apart, so that the smaller addend's bits fall past the
// 64th.
long double ToX87(Extended x) {
  const Split s = SplitOf(x);
  return static_cast<long double>(s.hi) + s.lo;
}

Extended FromX87(long double x) {
  const auto hi = static_cast<double>(x);
  return Extended{hi} + static_cast<double>(x - hi);
}

long double RandomOperand(std::mt19937_64& random) {
  std::uint64_t significand = random() | (std::uint64_t{1} << 63);
  switch (random() % 4) {
    case 0:
      significand |= (std::uint64_t{1} << (random() % 40)) - 1;  // trailing ones
      break;
    case 1:
      significand &= ~((std::uint64_t{1} << (random() % 63)) - 1);  // trailing zeros
      break;
    default:
      break;
  }
  const int exponent = static_cast<int>(random() % 200) - 100 - 63;
  const long double value = std::ldexp(static_cast<long double>(significand), exponent);
  return random() % 2 == 0 ? value : -value;
}

TEST(PortableExtended, AgreesWithTheX87BitForBit) {
  std::mt19937_64 random(20261223);
  long differing = 0;
  const auto check = [&](const char* what, long double a, long double b, Extended actual,
                         long double expected) {
    if (ToX87(actual) == expected || (std::isnan(expected) && actual.IsNaN())) return;
    if (differing++ < 5) {
      ADD_FAILURE() << what << " of " << std::hexfloat << a << " and " << b << ": " << ToX87(actual)
                    << " instead of " << expected;
    }
  };
  for (int i = 0; i < 300000; ++i) {
    const long double a = RandomOperand(random);
    long double b = RandomOperand(random);
    if (i % 3 == 0) b = std::ldexp(b, static_cast<int>(random() % 140) - 70) * (a < 0 ? 1 : -1);
    const Extended ea = FromX87(a);
    const Extended eb = FromX87(b);
    volatile long double va = a;  // the processor's results, not the compiler's
    volatile long double vb = b;
    check("sum", a, b, ea + eb, va + vb);
    check("difference", a, b, ea - eb, va - vb);
    check("product", a, b, ea * eb, va * vb);
    check("quotient", a, b, ea / eb, va / vb);
    check("square root", a, b, SquareRoot(ea < 0 ? -ea : ea), std::sqrt(std::fabs(va)));
    if (static_cast<double>(ea) != static_cast<double>(va) ||
        static_cast<float>(ea) != static_cast<float>(va)) {
      check("narrowing", a, b, 0.0, a);
    }
    if ((ea < eb) != (va < vb) || (ea == eb) != (va == vb)) check("comparison", a, b, 0.0, a);
    const long double small = std::ldexp(a, -std::ilogb(a) + static_cast<int>(random() % 15));
    if (RoundToInt16(FromX87(small)) != static_cast<std::int16_t>(std::nearbyint(small))) {
      check("integer", small, 0.0L, 0.0, small);
    }
  }
  EXPECT_EQ(differing, 0);
}
#endif

}  // namespace
}  // namespace ripple

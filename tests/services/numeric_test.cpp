#include "services/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "error_of.h"
#include "services/bit_cast.h"
#include "services/runtime_error.h"

namespace ripple {
namespace {

TEST(NextRandom, FirstResultsOfARunAreExact) {
  struct Step {
    std::uint32_t state;
    float result;
  };
  const Step steps[] = {
      {11837123, 0.705547511577606201171875f}, {8949370, 0.53342401981353759765625f},
      {9722709, 0.579518616199493408203125f},  {4858052, 0.2895624637603759765625f},
      {5065847, 0.301948010921478271484375f},  {12997982, 0.77474009990692138671875f},
      {235177, 0.014017641544342041015625f},   {12762824, 0.760723590850830078125f},
      {13664875, 0.814490020275115966796875f}, {11895682, 0.70903789997100830078125f},
  };
  RandomState state;
  EXPECT_EQ(state.value, 327680u);
  for (const Step& step : steps) {
    const float result = NextRandom(state);
    EXPECT_EQ(state.value, step.state);
    EXPECT_EQ(result, step.result);
    EXPECT_EQ(result, static_cast<float>(step.state) / 16777216.0f);
  }
}

TEST(NextRandom, ComesBackToTheStartValueOnlyAfterTheFullPeriod) {
  RandomState state;
  std::uint32_t calls = 0;
  float last = 0.0f;
  do {
    last = NextRandom(state);
    ++calls;
  } while (state.value != 327680u && calls <= (1u << 24));
  EXPECT_EQ(calls, 1u << 24);
  EXPECT_EQ(last, 0.01953125f);
  EXPECT_EQ(NextRandom(state), 0.705547511577606201171875f);
}

TEST(RoundToInt16, RoundsHalfToEvenWithinTheInt16Range) {
  struct Case {
    Extended value;
    std::int16_t expected;
  };
  const Case cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {14.5, 14},
      {15.5, 16},
      {6.5, 6},
      {7.5, 8},
      {-0.5, 0},
      {-2.5, -2},
      {-1.5, -2},
      // Just below and above a half, closer than any double comes: the
      // integer is taken from the 64-bit value, not from a double.
      {Extended{0.5} - Extended{0x1p-65}, 0},
      {Extended{2.5} + Extended{0x1p-62}, 3},
      {Extended{-2.5} - Extended{0x1p-62}, -3},
      {32767.0, 32767},
      {32767.4999, 32767},
      {-32768.5, -32768},
      {-32768.0, -32768},
      {-57.5, -58},
      {100.0, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToInt16(c.value), c.expected) << static_cast<double>(c.value);
  }
}

TEST(RoundToInt16, ValuesOutsideTheRangeAreAnOverflow) {
  const Extended values[] = {32767.5, 32768.0, -32768.50000000001, -32769.0,
                             1e30,    NAN,     INFINITY,           -INFINITY};
  for (const Extended value : values) {
    EXPECT_EQ(ErrorOf([&] { RoundToInt16(value); }), ErrorCode::kOverflow)
        << static_cast<double>(value);
  }
}

// The singles a rounding may meet: every multiple of 1/8 across the int16
// range and beyond, and the neighbours of every half-integer up to 64,
// where a wrong tie rule or a lost fraction bit would show.
std::vector<float> SinglesToRound() {
  std::vector<float> values;
  for (int k = -8 * 40000; k <= 8 * 40000; ++k) values.push_back(static_cast<float>(k) / 8.0f);
  for (int h = -129; h <= 129; h += 2) {
    float below = static_cast<float>(h) / 2.0f;
    float above = below;
    for (int step = 0; step < 64; ++step) {
      below = std::nextafter(below, -1e9f);
      above = std::nextafter(above, 1e9f);
      values.push_back(below);
      values.push_back(above);
    }
  }
  return values;
}

TEST(RoundSmallSingle, IsTheNearestIntegerTiesToEvenBelowTwoToThe22) {
  std::vector<float> values = SinglesToRound();
  for (float edge : {4194303.5f, 4194303.0f, 4194302.5f, 2097151.5f, 8388607.0f / 2.0f}) {
    values.push_back(edge);
    values.push_back(-edge);
  }
  long differing = 0;
  for (float value : values) {
    if (std::fabs(value) >= kSmallSingleLimit) continue;
    if (BitCast<std::uint32_t>(RoundSmallSingle(value) + 0.0f) !=
        BitCast<std::uint32_t>(std::nearbyint(value) + 0.0f)) {
      if (differing++ == 0) ADD_FAILURE() << std::hexfloat << value;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(RoundSingleToInt16, GivesWhatRoundToInt16GivesForTheSameSingle) {
  long differing = 0;
  for (float value : SinglesToRound()) {
    if (value < -32768.5f || value >= 32767.5f) continue;
    if (RoundSingleToInt16(value) != RoundToInt16(value) && differing++ == 0) {
      ADD_FAILURE() << std::hexfloat << value;
    }
  }
  EXPECT_EQ(differing, 0);
  for (float value : {32767.5f, -32768.75f, 1e6f, -4194304.0f, 1e30f, NAN, INFINITY}) {
    EXPECT_EQ(ErrorOf([&] { RoundSingleToInt16(value); }), ErrorCode::kOverflow) << value;
  }
}

TEST(Remainder32, TakesTheSignOfTheDividend) {
  struct Case {
    std::int32_t a, b, expected;
  };
  const Case cases[] = {{7, 2, 1},         {-7, 2, -1},        {7, -2, 1},
                        {-7, -2, -1},      {0, 2, 0},          {6, 2, 0},
                        {639, 2, 1},       {INT32_MIN, -1, 0}, {INT32_MIN, 2, 0},
                        {INT32_MAX, 2, 1}, {-5, INT32_MIN, -5}};
  for (const Case& c : cases) EXPECT_EQ(Remainder32(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(Remainder32, ADivisorOfZeroIsADivisionByZero) {
  EXPECT_EQ(ErrorOf([] { Remainder32(7, 0); }), ErrorCode::kDivisionByZero);
  EXPECT_EQ(ErrorOf([] { Remainder32(0, 0); }), ErrorCode::kDivisionByZero);
}

TEST(ElementaryFunctions, RefuseArgumentsOutsideTheirDomain) {
  struct Case {
    const char* what;
    std::function<void()> call;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"sqrt(-1)", [] { SquareRoot(-1.0); }, ErrorCode::kIllegalFunctionCall},
      {"sqrt(-2^-2000)", [] { SquareRoot(-Extended{0x1p-1000} * Extended{0x1p-1000}); },
       ErrorCode::kIllegalFunctionCall},
      {"sin(2^31+1)", [] { Sin(2147483649.0); }, ErrorCode::kIllegalFunctionCall},
      {"sin(-2^32)", [] { Sin(-4294967296.0); }, ErrorCode::kIllegalFunctionCall},
      {"cos(2^31+1)", [] { Cos(2147483649.0); }, ErrorCode::kIllegalFunctionCall},
      {"cos(-inf)", [] { Cos(-INFINITY); }, ErrorCode::kIllegalFunctionCall},
      {"pow(0,-1)", [] { Pow(0.0, -1.0); }, ErrorCode::kIllegalFunctionCall},
      {"pow(-2,0.5)", [] { Pow(-2.0, 0.5); }, ErrorCode::kIllegalFunctionCall},
      {"pow(2,32768)", [] { Pow(2.0, 32768.0); }, ErrorCode::kOverflow},
      {"pow(2,32767.5)", [] { Pow(2.0, 32767.5); }, ErrorCode::kOverflow},
      {"pow(10,5000)", [] { Pow(10.0, 5000.0); }, ErrorCode::kOverflow},
      {"sqrt(nan)", [] { SquareRoot(NAN); }, ErrorCode::kOverflow},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.expected) << c.what;
}

// The bit pattern of a value stored as a double, so that -0 shows.
std::uint64_t StoredBits(Extended value) {
  return BitCast<std::uint64_t>(RoundToDouble(value));
}

TEST(ElementaryFunctions, AreExactWhereThePicturesNeedThem) {
  EXPECT_EQ(StoredBits(Sin(0.0)), StoredBits(0.0));
  EXPECT_EQ(StoredBits(Sin(-0.0)), StoredBits(-0.0));
  EXPECT_EQ(StoredBits(Cos(0.0)), StoredBits(1.0));
  EXPECT_EQ(StoredBits(Cos(-0.0)), StoredBits(1.0));
  EXPECT_EQ(StoredBits(Atan(0.0)), StoredBits(0.0));
  EXPECT_EQ(StoredBits(Atan(-0.0)), StoredBits(-0.0));
  EXPECT_EQ(StoredBits(SquareRoot(0.0)), StoredBits(0.0));
  EXPECT_EQ(StoredBits(SquareRoot(0.25)), StoredBits(0.5));
  // Right at the reduction limit the functions still answer, and reduce
  // 2^31 by the right multiple of pi/2: sin(2^31) = -0.97131017579...
  EXPECT_EQ(RoundToDouble(Sin(2147483648.0)), -0x1.f14f913e9af98p-1);
  EXPECT_EQ(RoundToDouble(Sin(-2147483648.0)), 0x1.f14f913e9af98p-1);
}

// Away from the quadrant limits both arithmetics give sine and cosine
// within the last unit of their 64 bits, and the doubles they store are
// the nearest doubles to the true values: the worked phase of the first
// pixel, one phase per octant, and the edges of the reduction.
TEST(ElementaryFunctions, SineAndCosineStoreTheNearestDoubles) {
  struct Case {
    double x, sin, cos;
  };
  // sin and cos of each double x, rounded to double from 113-bit values.
  const Case cases[] = {
      {0x1.8d2ec7af7eabfp+1, 0x1.3c274a6e6eb57p-5, -0x1.ff9e5a6ed5212p-1},
      {0.5, 0x1.eaee8744b05fp-2, 0x1.c1528065b7d5p-1},
      {-1.0, -0x1.aed548f090ceep-1, 0x1.14a280fb5068cp-1},
      {2.0, 0x1.d18f6ead1b446p-1, -0x1.aa22657537205p-2},
      {-3.0, -0x1.210386db6d55bp-3, -0x1.fae04be85e5d2p-1},
      {-4.5, 0x1.f47ed3dc7408p-1, -0x1.afb5b54583d6ap-3},
      {-9.0, -0x1.a6026360c2f91p-2, -0x1.d27faa6a6196bp-1},
      {0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},  // pi/4
      {0x1.921fb54442d18p+0, 0x1p+0, 0x1.1a62633145c07p-54},               // pi/2
      {-0x1.2d97c7f3321d2p+3, -0x1.a79394c9e8a0ap-52, -0x1p+0},            // -3 pi
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToDouble(Sin(c.x)), c.sin) << std::hexfloat << c.x;
    EXPECT_EQ(RoundToDouble(Cos(c.x)), c.cos) << std::hexfloat << c.x;
  }
}

TEST(Pow, ZeroBaseAndPowersOfTwoAreExact) {
  struct Case {
    Extended base, exponent, expected;
  };
  const Case cases[] = {
      {0.0, 2.0, 0.0},      {1.0, 2.0, 1.0},     {0.5, 2.0, 0.25},  {0.0625, 2.0, 0.00390625},
      {2.0, 10.0, 1024.0},  {0.25, 0.5, 0.5},    {-2.0, 3.0, -8.0}, {-2.0, 2.0, 4.0},
      {2.0, -32768.0, 0.0}, {0.5, 40000.0, 0.0},
  };
  for (const Case& c : cases) {
    const Extended result = Pow(c.base, c.exponent);
    EXPECT_EQ(StoredBits(result), StoredBits(c.expected))
        << static_cast<double>(c.base) << "^" << static_cast<double>(c.exponent);
  }
}

// The amplitude near the source squares X = 2t with the power function:
// the result is the exact square rounded once to 64 bits, the product's
// rounding. Every X of the field, and a 64-bit grid over (0, 1].
TEST(Pow, SquaresAreTheProductRoundedOnce) {
  std::vector<Extended> bases;
  for (int dx = -16; dx <= 16; ++dx) {
    for (int dy = -16; dy <= 16; ++dy) {
      const double r = RoundToDouble(SquareRoot(static_cast<Extended>(dy * dy) + dx * dx));
      if (r <= 16.0) bases.push_back(RoundToDouble(Extended{r} / 32.0 * 2.0));
    }
  }
  for (int i = 1; i <= 1000; ++i) bases.push_back(static_cast<Extended>(i) / 1000);
  for (const Extended& x : bases) {
    const Extended product = x * x;
    EXPECT_TRUE(Pow(x, 2.0) == product) << std::hexfloat << static_cast<double>(x);
  }
}

TEST(SceneNumbers, PiAndTheDistanceAt72And75HaveTheirBitPatterns) {
  const double pi = RoundToDouble(Atan(1.0) * Extended{4.0});
  EXPECT_EQ(BitCast<std::uint64_t>(pi), 0x400921FB54442D18u);
  const double dx = 72.0;
  const double dy = 75.0;
  const double r = RoundToDouble(SquareRoot(Extended{dy} * dy + dx * dx));
  EXPECT_EQ(BitCast<std::uint64_t>(r), 0x4059FDD886B151A6u);
}

// Where the 64-bit result lies on a half between two doubles, the store
// rounds it to the even double, which is not the double nearest the exact
// value: a plain double evaluation gets these wrong. The far amplitude of
// a distance, 32 / (2r), and the near one, 2 / (X^2 + 1).
TEST(SceneNumbers, QuotientsRoundTwiceAsTheX87RoundsThem) {
  const double r = 0x1.06ec878d941f6p+8;
  EXPECT_EQ(RoundToDouble(Extended{32.0} / (Extended{2.0} * r)), 0x1.f2844c48828e8p-5);
  EXPECT_NE(32.0 / (2.0 * r), 0x1.f2844c48828e8p-5);
  // Quotients whose bits below the 64th decide the rounding.
  EXPECT_EQ(RoundToDouble(Extended{1.0} / 3.0), 0x1.5555555555555p-2);
  EXPECT_EQ(RoundToDouble(Extended{2.0} / 3.0), 0x1.5555555555555p-1);
  EXPECT_EQ(RoundToSingle(Extended{1.0} / 3.0), 0x1.555556p-2f);
}

TEST(RoundingPoints, NarrowOnceAndRefuseOverflow) {
  // 1 + 2^-24 + 2^-60 rounds straight to single as 1 + 2^-23, which a detour
  // through double (1 + 2^-24, a tie) would turn into 1.
  const Extended value = Extended{1.0} + Extended{0x1p-24} + Extended{0x1p-60};
  EXPECT_EQ(RoundToSingle(value), 1.0f + 0x1p-23f);
  // 1 + 2^-53 + 2^-63 likewise rounds straight to double as 1 + 2^-52.
  EXPECT_EQ(RoundToDouble(Extended{1.0} + Extended{0x1p-53} + Extended{0x1p-63}), 1.0 + 0x1p-52);
  EXPECT_EQ(RoundToDouble(Extended{1e300} * 1e-300), 1.0);
  EXPECT_EQ(ErrorOf([] { RoundToSingle(1e39); }), ErrorCode::kOverflow);
  EXPECT_EQ(ErrorOf([] { RoundToDouble(Extended{1e308} * 10.0); }), ErrorCode::kOverflow);
}

TEST(FloatingPointEnvironment, IsRoundToNearestWithTheFullSignificand) {
  InstallFloatingPointEnvironment();
  EXPECT_TRUE(FloatingPointEnvironmentInstalled());
  // With 64-bit precision 1 + 2^-63 is representable; at 53 bits it is not.
#if defined(RIPPLE_NUMERICS_X87)
  // Loaded at run time, so that the sum is the processor's, not the
  // compiler's.
  volatile Extended one = 1.0L;
  volatile Extended tiny = 0x1p-63L;
  EXPECT_NE(one + tiny, one);
#else
  EXPECT_NE(Extended{1.0} + Extended{0x1p-63}, Extended{1.0});
#endif
}

// Every statement rounds where it stores, so a product must never be fused
// with the sum that follows it into one rounding (a multiply-add, which
// compilers form on their own for aarch64 and some other targets unless
// told not to). Here the product 1 - 2^-60 (or 1 - 2^-26 in singles)
// rounds to 1, so the sum is 0; fused, it would be -2^-60.
TEST(FloatingPointEnvironment, ProductsAreNeverFusedWithTheSumThatFollows) {
  volatile double a = 1.0 + 0x1p-30;
  volatile double b = 1.0 - 0x1p-30;
  volatile double c = -1.0;
  EXPECT_EQ(a * b + c, 0.0);
  volatile float fa = 1.0f + 0x1p-13f;
  volatile float fb = 1.0f - 0x1p-13f;
  volatile float fc = -1.0f;
  EXPECT_EQ(fa * fb + fc, 0.0f);
}

TEST(RuntimeError, CarriesTheFrenchMessageAndItsNumber) {
  struct Case {
    ErrorCode code;
    const char* message;
    const char* report;
  };
  const Case cases[] = {
      {ErrorCode::kIllegalFunctionCall, "Appel de fonction interdit",
       "ripple: Appel de fonction interdit (erreur 5)"},
      {ErrorCode::kOverflow, "Dépassement de capacité",
       "ripple: Dépassement de capacité (erreur 6)"},
      {ErrorCode::kDivisionByZero, "Division par zéro", "ripple: Division par zéro (erreur 11)"},
  };
  for (const Case& c : cases) {
    const RuntimeError error(c.code);
    EXPECT_STREQ(error.what(), c.message);
    EXPECT_EQ(ErrorReport(error), c.report);
  }
}

}  // namespace
}  // namespace ripple

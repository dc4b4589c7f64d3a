#include "services/numeric.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "error_of.h"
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
      {0.5L, 0},
      {1.5L, 2},
      {2.5L, 2},
      {14.5L, 14},
      {15.5L, 16},
      {6.5L, 6},
      {7.5L, 8},
      {-0.5L, 0},
      {-2.5L, -2},
      {-1.5L, -2},
      {0.49999999999999999997L, 0},
      {32767.0L, 32767},
      {32767.4999L, 32767},
      {-32768.5L, -32768},
      {-32768.0L, -32768},
      {-57.5L, -58},
      {100.0L, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToInt16(c.value), c.expected) << static_cast<double>(c.value);
  }
}

TEST(RoundToInt16, ValuesOutsideTheRangeAreAnOverflow) {
  const Extended values[] = {32767.5L, 32768.0L, -32768.50000000001L, -32769.0L, 1e30L, NAN,
                             INFINITY, -INFINITY};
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
    if (std::bit_cast<std::uint32_t>(RoundSmallSingle(value) + 0.0f) !=
        std::bit_cast<std::uint32_t>(std::nearbyint(value) + 0.0f)) {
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
      {"sqrt(-1)", [] { SquareRoot(-1.0L); }, ErrorCode::kIllegalFunctionCall},
      {"sqrt(-tiny)", [] { SquareRoot(-1e-4000L); }, ErrorCode::kIllegalFunctionCall},
      {"sin(2^31+1)", [] { Sin(2147483649.0L); }, ErrorCode::kIllegalFunctionCall},
      {"sin(-2^32)", [] { Sin(-4294967296.0L); }, ErrorCode::kIllegalFunctionCall},
      {"cos(2^31+1)", [] { Cos(2147483649.0L); }, ErrorCode::kIllegalFunctionCall},
      {"cos(-inf)", [] { Cos(-INFINITY); }, ErrorCode::kIllegalFunctionCall},
      {"pow(0,-1)", [] { Pow(0.0L, -1.0L); }, ErrorCode::kIllegalFunctionCall},
      {"pow(-2,0.5)", [] { Pow(-2.0L, 0.5L); }, ErrorCode::kIllegalFunctionCall},
      {"pow(2,32768)", [] { Pow(2.0L, 32768.0L); }, ErrorCode::kOverflow},
      {"pow(2,32767.5)", [] { Pow(2.0L, 32767.5L); }, ErrorCode::kOverflow},
      {"pow(10,5000)", [] { Pow(10.0L, 5000.0L); }, ErrorCode::kOverflow},
      {"sqrt(nan)", [] { SquareRoot(NAN); }, ErrorCode::kOverflow},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.expected) << c.what;
}

TEST(ElementaryFunctions, AreExactWhereThePicturesNeedThem) {
  EXPECT_EQ(Sin(0.0L), 0.0L);
  EXPECT_FALSE(std::signbit(Sin(0.0L)));
  EXPECT_TRUE(std::signbit(Sin(-0.0L)));
  EXPECT_EQ(Cos(0.0L), 1.0L);
  EXPECT_EQ(Cos(-0.0L), 1.0L);
  EXPECT_EQ(Atan(0.0L), 0.0L);
  EXPECT_TRUE(std::signbit(Atan(-0.0L)));
  EXPECT_EQ(SquareRoot(0.0L), 0.0L);
  EXPECT_EQ(SquareRoot(0.25L), 0.5L);
  // Right at the reduction limit the functions still answer.
  EXPECT_LE(std::fabs(Sin(2147483648.0L)), 1.0L);
}

TEST(Pow, ZeroBaseAndPowersOfTwoAreExact) {
  struct Case {
    Extended base, exponent, expected;
  };
  const Case cases[] = {
      {0.0L, 2.0L, 0.0L},           {1.0L, 2.0L, 1.0L},     {0.5L, 2.0L, 0.25L},
      {0.0625L, 2.0L, 0.00390625L}, {2.0L, 10.0L, 1024.0L}, {0.25L, 0.5L, 0.5L},
      {-2.0L, 3.0L, -8.0L},         {-2.0L, 2.0L, 4.0L},    {2.0L, -32768.0L, 0.0L},
      {0.5L, 40000.0L, 0.0L},
  };
  for (const Case& c : cases) {
    const Extended result = Pow(c.base, c.exponent);
    EXPECT_EQ(result, c.expected) << static_cast<double>(c.base) << "^"
                                  << static_cast<double>(c.exponent);
    EXPECT_FALSE(std::signbit(result) && c.expected == 0.0L);
  }
}

TEST(Pow, SquaresNearTheSourceAgreeWithTheProductToTheLastPlace) {
  // X = 2t for r <= 16: X between 0 and 1 in steps no finer than the field's.
  for (int i = 1; i <= 1000; ++i) {
    const Extended x = static_cast<Extended>(i) / 1000.0L;
    const Extended product = x * x;
    EXPECT_NEAR(static_cast<double>((Pow(x, 2.0L) - product) / product), 0.0, 1e-18) << i;
  }
}

TEST(SceneNumbers, PiAndTheDistanceAt72And75HaveTheirBitPatterns) {
  const double pi = RoundToDouble(Atan(1.0L) * 4.0L);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(pi), 0x400921FB54442D18u);
  const double dx = 72.0;
  const double dy = 75.0;
  const double r = RoundToDouble(SquareRoot(static_cast<Extended>(dy) * dy + dx * dx));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(r), 0x4059FDD886B151A6u);
}

TEST(RoundingPoints, NarrowOnceAndRefuseOverflow) {
  // 1 + 2^-24 + 2^-60 rounds straight to single as 1 + 2^-23, which a detour
  // through double (1 + 2^-24, a tie) would turn into 1.
  const Extended value = 1.0L + std::ldexp(1.0L, -24) + std::ldexp(1.0L, -60);
  EXPECT_EQ(RoundToSingle(value), 1.0f + 0x1p-23f);
  EXPECT_EQ(RoundToDouble(1e300L * 1e-300L), 1.0);
  EXPECT_EQ(ErrorOf([] { RoundToSingle(1e39L); }), ErrorCode::kOverflow);
  EXPECT_EQ(ErrorOf([] { RoundToDouble(1e309L); }), ErrorCode::kOverflow);
}

TEST(FloatingPointEnvironment, IsRoundToNearestWithTheFullSignificand) {
  InstallFloatingPointEnvironment();
  EXPECT_TRUE(FloatingPointEnvironmentInstalled());
  // With 64-bit precision 1 + 2^-63 is representable; at 53 bits it is not.
  volatile Extended one = 1.0L;
  volatile Extended tiny = std::ldexp(1.0L, -63);
  EXPECT_NE(one + tiny, one);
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

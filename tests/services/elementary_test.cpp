// The elementary functions against a slow reference written here: exact
// big-integer fixed point with 700 bits below the point, pi from Gauss's
// arc tangent formula (not the one the functions use), the sine and
// cosine from their Taylor series after a plain reduction by 2 pi, and the
// rounding to 64 bits done on the exact integers. Every result must be the
// correctly rounded one, bit for bit, in both arithmetics.
#include "services/elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "services/bit_cast.h"
#include "services/numeric.h"

namespace ripple::elementary {
namespace {

// --- The reference -----------------------------------------------------

// A non-negative whole number, little-endian limbs of 32 bits.
class Natural {
 public:
  Natural() = default;
  explicit Natural(std::uint64_t value) {
    limbs_ = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
    Trim();
  }

  bool IsZero() const { return limbs_.empty(); }
  int Bits() const {
    if (limbs_.empty()) return 0;
    return 32 * static_cast<int>(limbs_.size() - 1) + 32 - __builtin_clz(limbs_.back());
  }
  bool Bit(int i) const {
    const auto limb = static_cast<std::size_t>(i / 32);
    return limb < limbs_.size() && ((limbs_[limb] >> (i % 32)) & 1) != 0;
  }

  friend int Compare(const Natural& a, const Natural& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }
  friend Natural operator+(const Natural& a, const Natural& b) {
    Natural sum;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < std::max(a.limbs_.size(), b.limbs_.size()) || carry != 0; ++i) {
      carry += std::uint64_t{a.At(i)} + b.At(i);
      sum.limbs_.push_back(static_cast<std::uint32_t>(carry));
      carry >>= 32;
    }
    sum.Trim();
    return sum;
  }
  // a - b for a >= b.
  friend Natural operator-(const Natural& a, const Natural& b) {
    Natural difference;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::int64_t d = std::int64_t{a.At(i)} - b.At(i) - borrow;
      borrow = d < 0 ? 1 : 0;
      if (d < 0) d += std::int64_t{1} << 32;
      difference.limbs_.push_back(static_cast<std::uint32_t>(d));
    }
    difference.Trim();
    return difference;
  }
  friend Natural operator*(const Natural& a, const Natural& b) {
    Natural product;
    product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        carry += std::uint64_t{a.limbs_[i]} * b.limbs_[j] + product.limbs_[i + j];
        product.limbs_[i + j] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
      }
      product.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    product.Trim();
    return product;
  }
  // Truncated quotient by a small divisor.
  friend Natural operator/(const Natural& a, std::uint32_t d) {
    Natural quotient;
    quotient.limbs_.assign(a.limbs_.size(), 0);
    std::uint64_t remainder = 0;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      remainder = (remainder << 32) | a.limbs_[i];
      quotient.limbs_[i] = static_cast<std::uint32_t>(remainder / d);
      remainder %= d;
    }
    quotient.Trim();
    return quotient;
  }
  friend Natural operator<<(const Natural& a, int bits) {
    Natural shifted;
    if (a.IsZero()) return shifted;
    shifted.limbs_.assign(static_cast<std::size_t>(bits / 32), 0);
    std::uint64_t carry = 0;
    for (std::uint32_t limb : a.limbs_) {
      carry |= std::uint64_t{limb} << (bits % 32);
      shifted.limbs_.push_back(static_cast<std::uint32_t>(carry));
      carry >>= 32;
    }
    shifted.limbs_.push_back(static_cast<std::uint32_t>(carry));
    shifted.Trim();
    return shifted;
  }
  friend Natural operator>>(const Natural& a, int bits) {
    Natural shifted;
    for (int i = bits; i < a.Bits(); i += 32) {
      std::uint32_t limb = 0;
      for (int b = 0; b < 32; ++b) limb |= static_cast<std::uint32_t>(a.Bit(i + b)) << b;
      shifted.limbs_.push_back(limb);
    }
    shifted.Trim();
    return shifted;
  }
  // The bits from `low` up, below `high`, as a number.
  Natural BitsBetween(int low, int high) const {
    Natural kept;
    for (int i = high - 1; i >= low; --i) kept = (kept << 1) + Natural(Bit(i) ? 1 : 0);
    return kept;
  }

 private:
  std::uint32_t At(std::size_t i) const { return i < limbs_.size() ? limbs_[i] : 0; }
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// A signed number with kFraction bits below the point, exact as long as no
// operation truncates.
constexpr int kFraction = 700;

struct Fixed {
  bool negative = false;
  Natural magnitude;
};

Fixed Negated(Fixed a) {
  if (!a.magnitude.IsZero()) a.negative = !a.negative;
  return a;
}

Fixed operator+(const Fixed& a, const Fixed& b) {
  if (a.negative == b.negative) return {a.negative, a.magnitude + b.magnitude};
  if (Compare(a.magnitude, b.magnitude) >= 0) return {a.negative, a.magnitude - b.magnitude};
  return {b.negative, b.magnitude - a.magnitude};
}

Fixed operator-(const Fixed& a, const Fixed& b) {
  return a + Negated(b);
}

Fixed operator*(const Fixed& a, const Fixed& b) {  // truncated
  Fixed product{a.negative != b.negative, (a.magnitude * b.magnitude) >> kFraction};
  return product.magnitude.IsZero() ? Fixed{} : product;
}

Fixed operator/(const Fixed& a, std::uint32_t d) {  // truncated
  return {a.negative, a.magnitude / d};
}

Fixed operator*(const Fixed& a, std::uint32_t m) {
  return {a.negative, a.magnitude * Natural(m)};
}

int CompareFixed(const Fixed& a, const Fixed& b) {
  const Fixed d = a - b;
  if (d.magnitude.IsZero()) return 0;
  return d.negative ? -1 : 1;
}

Fixed WholeNumber(std::int64_t n) {
  return {n < 0, Natural(static_cast<std::uint64_t>(n < 0 ? -n : n)) << kFraction};
}

// An extended value exactly (its exponent at least 63 - kFraction).
Fixed FixedOf(const ExtendedBits& x) {
  const int shift = x.exponent - 63 + kFraction;
  return {x.negative, Natural(x.significand) << shift};
}

Fixed FixedOf(double value) {
  if (value == 0.0) return {};
  int exponent = 0;
  const double m = std::frexp(value < 0 ? -value : value, &exponent);  // exact
  const auto significand = static_cast<std::uint64_t>(std::ldexp(m, 64));
  return FixedOf(ExtendedBits{value < 0, exponent - 1, significand});
}

// atan(1/m) = sum (-1)^k / ((2k+1) m^(2k+1)).
Fixed ArcTangentOfReciprocal(std::uint32_t m) {
  Fixed power = WholeNumber(1) / m;
  Fixed sum = power;
  for (std::uint32_t k = 1; !power.magnitude.IsZero(); ++k) {
    power = power / (m * m);
    const Fixed term = power / (2 * k + 1);
    sum = k % 2 == 1 ? sum - term : sum + term;
  }
  return sum;
}

// pi = 48 atan(1/18) + 32 atan(1/57) - 20 atan(1/239) (Gauss).
const Fixed& ReferencePi() {
  static const Fixed pi = ArcTangentOfReciprocal(18) * 48 + ArcTangentOfReciprocal(57) * 32 -
                          ArcTangentOfReciprocal(239) * 20;
  return pi;
}

// sin t or cos t by the Taylor series, for |t| <= 4.
Fixed TaylorSineOrCosine(const Fixed& t, bool cosine) {
  const Fixed t2 = t * t;
  Fixed term = cosine ? WholeNumber(1) : t;
  Fixed sum = term;
  for (std::uint32_t n = cosine ? 1 : 2; !term.magnitude.IsZero(); n += 2) {
    term = Negated(term * t2 / n / (n + 1));
    sum = sum + term;
  }
  return sum;
}

// x less the nearest multiple of 2 pi, then the series.
Fixed ReferenceSineOrCosine(const ExtendedBits& x, bool cosine) {
  const Fixed value = FixedOf(x);
  const Fixed two_pi = ReferencePi() * 2;
  const double estimate = std::ldexp(static_cast<double>(x.significand), x.exponent - 63);
  auto k = static_cast<std::int64_t>(std::nearbyint(estimate / 6.283185307179586));
  if (x.negative) k = -k;
  const Fixed multiple = two_pi * static_cast<std::uint32_t>(k < 0 ? -k : k);
  Fixed t = value - (k < 0 ? Negated(multiple) : multiple);
  // The double estimate of k is right or one off.
  while (CompareFixed(t, ReferencePi()) > 0) t = t - two_pi;
  while (CompareFixed(t, Negated(ReferencePi())) < 0) t = t + two_pi;
  return TaylorSineOrCosine(t, cosine);
}

// atan(x) = sum (-1)^n x^(2n+1) / (2n+1), for |x| <= 1/2.
Fixed ReferenceArcTangentSeries(const Fixed& x) {
  const Fixed x2 = x * x;
  Fixed power = x;
  Fixed sum = x;
  for (std::uint32_t n = 1; !power.magnitude.IsZero(); ++n) {
    power = Negated(power * x2);
    sum = sum + power / (2 * n + 1);
  }
  return sum;
}

// A value of the reference rounded to 64 bits, ties to even, or nothing if
// it lies within 2^-600 of a half-way point (its error is far smaller).
std::optional<ExtendedBits> Rounded(const Fixed& value) {
  const int bits = value.magnitude.Bits();
  if (bits < 64 + 120) return std::nullopt;  // too small for this reference
  const Natural significand = value.magnitude >> (bits - 64);
  const Natural rest = value.magnitude.BitsBetween(0, bits - 64);
  const Natural half = Natural(1) << (bits - 65);
  const Natural margin = Natural(1) << (kFraction - 600);
  const bool above = Compare(rest, half) > 0;
  const Natural distance = above ? rest - half : half - rest;
  if (Compare(distance, margin) <= 0) return std::nullopt;
  ExtendedBits result{value.negative, bits - 1 - kFraction, 0};
  for (int i = 63; i >= 0; --i) result.significand |= std::uint64_t{significand.Bit(i)} << i;
  if (above) {
    if (++result.significand == 0) {
      result.significand = std::uint64_t{1} << 63;
      ++result.exponent;
    }
  }
  return result;
}

std::string Show(const ExtendedBits& x) {
  char text[80];
  std::snprintf(text, sizeof text, "%s0x%016llxp%+d", x.negative ? "-" : "",
                static_cast<unsigned long long>(x.significand), x.exponent - 63);
  return text;
}

ExtendedBits BitsOfDouble(double value) {
  int exponent = 0;
  const double m = std::frexp(value < 0 ? -value : value, &exponent);
  return {value < 0, exponent - 1, static_cast<std::uint64_t>(std::ldexp(m, 64))};
}

// An extended value of the build's own type, exactly, from its bits, for
// exponents within the doubles' range.
Extended ExtendedOf(const ExtendedBits& x) {
  const double high = static_cast<double>(x.significand & ~std::uint64_t{0x7FF});
  const double low = static_cast<double>(x.significand & 0x7FF);
  const double scale = std::ldexp(1.0, x.exponent - 63);
  const Extended magnitude = (Extended{high} + Extended{low}) * scale;
  return x.negative ? -magnitude : magnitude;
}

// --- The arguments -----------------------------------------------------

// Arguments spread over every binade the pictures and the reduction meet,
// from a fixed seed: the same on every machine.
std::vector<ExtendedBits> SpreadArguments(int count, int lowest_exponent, int highest_exponent) {
  std::mt19937_64 random(20270101);
  std::vector<ExtendedBits> arguments;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t bits = random();
    const int span = highest_exponent - lowest_exponent + 1;
    arguments.push_back({(bits & 1) != 0,
                         lowest_exponent + static_cast<int>(random() % static_cast<unsigned>(span)),
                         bits | (std::uint64_t{1} << 63)});
  }
  return arguments;
}

// Phases of the pictures' range, -3 pi to pi, as doubles.
std::vector<double> PhasesOfThePictures(int count) {
  std::mt19937_64 random(16);
  std::vector<double> phases;
  for (int i = 0; i < count; ++i) {
    const double spread = static_cast<double>(random() >> 11) * 0x1p-53;  // [0, 1)
    phases.push_back(-3.0 * 3.141592653589793 + spread * 4.0 * 3.141592653589793);
  }
  return phases;
}

// Phases of the pictures where a C library's extended sine or cosine was
// a unit off the correctly rounded value.
constexpr double kPhasesOnceOneUnitOff[] = {
    -0x1.2531a4341b951p+2, -0x1.2ba427830b834p+2, -0x1.2d96584b4f22dp+3, -0x1.2ea2d03f1be52p+2,
    -0x1.35c54b9967c28p+2, -0x1.73f4edc1413f2p+0, -0x1.7ac2b7b6041c3p+1, -0x1.83376e4c0ccaep+0,
    -0x1.84211768d883cp+1, -0x1.88aad7bbaa1e8p+1, -0x1.89c2984b5d617p+2, -0x1.8ee0145d3b593p+1,
    -0x1.8f5e452027bf9p+0, -0x1.8fd538cc8ceebp+2, -0x1.933b930a58ec7p+1, -0x1.951c4fb1cfea2p+2,
    -0x1.9a97dc8b12714p+1, -0x1.9b995230e2163p+2, -0x1.9d284336caa67p+0, -0x1.9f1088238ba6p+1,
    -0x1.a3d3c5db16587p+1, -0x1.aaff2e17ef925p+0, -0x1.f6702c8198243p+2, 0x1.77af5006d51a1p+0,
    0x1.9c055cb40554cp+0,
};

// The extended value nearest k pi/2, from the reference: the reduction
// cancels all its leading bits there.
ExtendedBits NearestToMultipleOfHalfPi(std::uint32_t k) {
  const Fixed target = ReferencePi() * k / 2;
  return *Rounded(target);
}

void ExpectCorrectlyRounded(const ExtendedBits& x, bool cosine) {
  const std::optional<ExtendedBits> expected = Rounded(ReferenceSineOrCosine(x, cosine));
  ASSERT_TRUE(expected.has_value()) << "the reference cannot round at " << Show(x);
  const ExtendedBits actual = cosine ? CosineOf(x) : SineOf(x);
  EXPECT_EQ(actual, *expected) << (cosine ? "cos(" : "sin(") << Show(x) << ") gave " << Show(actual)
                               << ", not " << Show(*expected);
}

// --- Sine and cosine ---------------------------------------------------

TEST(CorrectlyRoundedSineAndCosine, InThePicturesRangeOfPhases) {
  std::vector<double> phases = PhasesOfThePictures(1500);
  phases.insert(phases.end(), std::begin(kPhasesOnceOneUnitOff), std::end(kPhasesOnceOneUnitOff));
  for (double w : phases) {
    ExpectCorrectlyRounded(BitsOfDouble(w), false);
    ExpectCorrectlyRounded(BitsOfDouble(w), true);
  }
}

TEST(CorrectlyRoundedSineAndCosine, OverEveryBinadeUpTo2To31) {
  for (const ExtendedBits& x : SpreadArguments(800, -40, 30)) {
    ExpectCorrectlyRounded(x, false);
    ExpectCorrectlyRounded(x, true);
  }
  ExpectCorrectlyRounded({false, 31, std::uint64_t{1} << 63}, false);  // 2^31, the limit
  ExpectCorrectlyRounded({true, 31, std::uint64_t{1} << 63}, true);
}

// Where the reduction cancels every leading bit, and where the result lies
// so close to a half-way point that 128 bits cannot tell the side.
TEST(CorrectlyRoundedSineAndCosine, HardCases) {
  for (std::uint32_t k :
       {1u, 2u, 3u, 4u, 7u, 100u, 12345u, 1u << 20, (1u << 30) + 3, 1367130551u}) {
    const ExtendedBits x = NearestToMultipleOfHalfPi(k);
    ExpectCorrectlyRounded(x, false);
    ExpectCorrectlyRounded(x, true);
  }
  // cos(2^-32) = 1 - 2^-65 + 2^-130/24 - ...: just above the point half-way
  // below 1, so it rounds to 1; a unit more in x puts it below.
  const ExtendedBits tiny{false, -32, std::uint64_t{1} << 63};
  EXPECT_EQ(CosineOf(tiny), (ExtendedBits{false, 0, std::uint64_t{1} << 63}));
  ExpectCorrectlyRounded(tiny, true);
  const ExtendedBits above_tiny{false, -32, (std::uint64_t{1} << 63) + 1};
  EXPECT_EQ(CosineOf(above_tiny), (ExtendedBits{false, -1, ~std::uint64_t{0}}));
  ExpectCorrectlyRounded(above_tiny, true);
  // sin x for tiny x is x itself.
  const ExtendedBits very_tiny{true, -100, 0xC90FDAA22168C234u};
  EXPECT_EQ(SineOf(very_tiny), very_tiny);
}

// The build's Sin and Cos are these functions on its own extended values.
TEST(CorrectlyRoundedSineAndCosine, AreWhatTheBuildsSinAndCosGive) {
  for (const ExtendedBits& x : SpreadArguments(200, -20, 30)) {
    EXPECT_TRUE(Sin(ExtendedOf(x)) == ExtendedOf(SineOf(x))) << Show(x);
    EXPECT_TRUE(Cos(ExtendedOf(x)) == ExtendedOf(CosineOf(x))) << Show(x);
  }
}

// --- The estimate the tables use ---------------------------------------

// |estimate - cos w| against the bound the shortcut relies on, in exact
// arithmetic: over the pictures' phases, near the zeros of the cosine
// (where only the absolute part of the bound holds) and up to 2^19.
TEST(CosineEstimate, StaysWithinItsStatedBound) {
  std::vector<double> arguments = PhasesOfThePictures(3000);
  for (std::uint32_t k = 1; k < 40; k += 2) {  // the doubles nearest odd multiples of pi/2
    const ExtendedBits x = NearestToMultipleOfHalfPi(k);
    const double nearest = static_cast<double>(Extended{ExtendedOf(x)});
    for (double w : {nearest, std::nextafter(nearest, 0.0), std::nextafter(nearest, 100.0)}) {
      arguments.push_back(w);
      arguments.push_back(-w);
    }
  }
  for (const ExtendedBits& x : SpreadArguments(300, -30, 18)) {
    arguments.push_back(static_cast<double>(Extended{ExtendedOf(x)}));
  }
  const Fixed relative{false, Natural(1) << (kFraction - 48)};
  const Fixed absolute{false, Natural(1) << (kFraction - 96)};
  ASSERT_EQ(kCosineEstimateRelative, 0x1p-48);
  ASSERT_EQ(kCosineEstimateAbsolute, 0x1p-96);
  for (double w : arguments) {
    const Fixed exact = ReferenceSineOrCosine(BitsOfDouble(w), true);
    const Fixed error = FixedOf(CosineEstimate(w)) - exact;
    Fixed bound = Fixed{false, exact.magnitude} * relative + absolute;
    EXPECT_LE(CompareFixed(Fixed{false, error.magnitude}, bound), 0) << "w = " << w;
  }
  EXPECT_TRUE(std::isnan(CosineEstimate(0x1p19)));
  EXPECT_TRUE(std::isnan(CosineEstimate(-INFINITY)));
  EXPECT_TRUE(std::isnan(CosineEstimate(NAN)));
}

// A run of estimates is the estimates one by one, bit for bit, with each
// kernel the processor runs: every quarter turn and both signs, the ends
// of the range, the values beyond it and NaN, and runs that leave one to
// three arguments past the last whole vector.
TEST(CosineEstimate, OfARunIsEachOneByOneWithEveryKernel) {
  std::vector<double> arguments = PhasesOfThePictures(997);
  for (std::uint32_t k = 0; k < 16; ++k) {
    const double nearest =
        static_cast<double>(Extended{ExtendedOf(NearestToMultipleOfHalfPi(k + 1))});
    for (double w : {nearest, std::nextafter(nearest, 0.0), std::nextafter(nearest, 100.0)}) {
      arguments.push_back(w);
      arguments.push_back(-w);
    }
  }
  const double infinity = std::numeric_limits<double>::infinity();
  for (double w :
       {0.0, -0.0, 0x1p-1074, std::nextafter(0x1p19, 0.0), -std::nextafter(0x1p19, 0.0), 0x1p19,
        -0x1p19, infinity, -infinity, std::numeric_limits<double>::quiet_NaN()}) {
    arguments.push_back(w);
  }
  for (const EstimateKernel kernel : {EstimateKernel::kOneByOne, EstimateKernel::kAvx2}) {
    if (!EstimateKernelRuns(kernel)) continue;
    for (const std::size_t count :
         {arguments.size(), std::size_t{1}, std::size_t{3}, std::size_t{6}}) {
      SCOPED_TRACE(::testing::Message()
                   << "kernel " << static_cast<int>(kernel) << ", " << count << " arguments");
      // Started one past the first, so that the loads of a vector are not
      // all aligned.
      const std::size_t begin = arguments.size() - count;
      std::vector<double> estimates(count + 1, 1.0);
      CosineEstimates(arguments.data() + begin, estimates.data() + 1, count, kernel);
      EXPECT_EQ(estimates[0], 1.0);  // nothing written before the run
      for (std::size_t k = 0; k < count; ++k) {
        const double w = arguments[begin + k];
        EXPECT_EQ(BitCast<std::uint64_t>(estimates[k + 1]),
                  BitCast<std::uint64_t>(CosineEstimate(w)))
            << "w = " << w;
      }
    }
  }
}

// --- Arc tangent -------------------------------------------------------

TEST(CorrectlyRoundedArcTangent, AgainstTheSeriesAndPi) {
  // pi/4 at 1, which makes Pi = 4 atan(1) the double nearest pi.
  const ExtendedBits one{false, 0, std::uint64_t{1} << 63};
  EXPECT_EQ(ArcTangentOf(one), *Rounded(ReferencePi() / 4));
  EXPECT_EQ(ArcTangentOf({true, 0, std::uint64_t{1} << 63}), *Rounded(Negated(ReferencePi() / 4)));
  // Up to 1/2 by the series itself.
  for (const ExtendedBits& x : SpreadArguments(150, -30, -2)) {
    const std::optional<ExtendedBits> expected = Rounded(ReferenceArcTangentSeries(FixedOf(x)));
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(ArcTangentOf(x), *expected) << Show(x);
  }
  // Beyond 1: atan(2^k) = pi/2 - atan(2^-k).
  for (int k = 1; k <= 40; k += 3) {
    const Fixed small = ReferenceArcTangentSeries(FixedOf(ExtendedBits{false, -k, 1ull << 63}));
    const std::optional<ExtendedBits> expected = Rounded(ReferencePi() / 2 - small);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(ArcTangentOf({false, k, 1ull << 63}), *expected) << "atan(2^" << k << ")";
  }
}

// --- Power -------------------------------------------------------------

// base^n for a whole n >= 1, exactly, then rounded to 64 bits with ties to
// even: from the integers alone.
ExtendedBits ExactPowerRounded(const ExtendedBits& base, std::uint32_t n) {
  Natural power(1);
  for (std::uint32_t i = 0; i < n; ++i) power = power * Natural(base.significand);
  const int bits = power.Bits();
  const Natural significand = power >> (bits - 64);
  const Natural rest = power.BitsBetween(0, bits - 64);
  const Natural half = Natural(1) << (bits - 65);
  ExtendedBits result{base.negative && n % 2 == 1, 0, 0};
  for (int i = 63; i >= 0; --i) result.significand |= std::uint64_t{significand.Bit(i)} << i;
  // The value is power * 2^(n (e - 63)), whose top bit is bits - 1.
  result.exponent = static_cast<std::int32_t>(n) * (base.exponent - 63) + bits - 1;
  const int order = Compare(rest, half);
  if (order > 0 || (order == 0 && (result.significand & 1) != 0)) {
    if (++result.significand == 0) {
      result.significand = std::uint64_t{1} << 63;
      ++result.exponent;
    }
  }
  return result;
}

TEST(CorrectlyRoundedPower, WholeExponentsAgainstTheExactPower) {
  for (const ExtendedBits& x : SpreadArguments(60, -8, 8)) {
    const ExtendedBits base{false, x.exponent, x.significand};
    for (std::uint32_t n : {3u, 5u, 10u}) {
      const ExtendedBits exponent = BitsOfDouble(n);
      EXPECT_EQ(PowerOf(base, exponent), ExactPowerRounded(base, n)) << Show(base) << "^" << n;
    }
  }
}

// An odd whole number of 22 bits cubed has 65 or 66 bits: with 65 it lies
// exactly half-way between two extended values and goes to the even one,
// which no precision of the approximation can see on its own.
TEST(CorrectlyRoundedPower, HalfWayResultsGoToTheEvenNeighbour) {
  int half_way = 0;
  for (std::uint64_t odd = 2650001; odd < 3300000; odd += 65432) {
    const ExtendedBits base = BitsOfDouble(static_cast<double>(odd));
    const ExtendedBits exponent = BitsOfDouble(3.0);
    const Natural cube = Natural(odd) * Natural(odd) * Natural(odd);
    if (cube.Bits() == 65) ++half_way;
    EXPECT_EQ(PowerOf(base, exponent), ExactPowerRounded(base, 3)) << odd << "^3";
  }
  EXPECT_GT(half_way, 3);
}

TEST(CorrectlyRoundedPower, ExactPowersAndHalvesThroughTheBuildsPow) {
  EXPECT_TRUE(Pow(2.0, 10.0) == Extended{1024.0});
  EXPECT_TRUE(Pow(9.0, 0.5) == Extended{3.0});
  EXPECT_TRUE(Pow(0.25, 0.5) == Extended{0.5});
  EXPECT_TRUE(Pow(2.0, -3.0) == Extended{0.125});
  EXPECT_TRUE(Pow(-2.0, 3.0) == Extended{-8.0});
  EXPECT_TRUE(Pow(-2.0, 4.0) == Extended{16.0});
  EXPECT_TRUE(Pow(7.0, 1.0) == Extended{7.0});
  // x^(1/2) is the correctly rounded square root, as SquareRoot gives it.
  for (const ExtendedBits& x : SpreadArguments(100, -20, 20)) {
    const Extended base = ExtendedOf({false, x.exponent, x.significand});
    EXPECT_TRUE(Pow(base, 0.5) == SquareRoot(base)) << Show(x);
  }
}

// --- Square root -------------------------------------------------------

// r is the correctly rounded root of x exactly when x lies strictly
// between the squares of the points half a unit either side of r.
TEST(SquareRoot, IsCorrectlyRoundedTo64Bits) {
  for (const ExtendedBits& x : SpreadArguments(400, -60, 60)) {
    const ExtendedBits positive{false, x.exponent, x.significand};
    const Extended root = SquareRoot(ExtendedOf(positive));
    // The root's two parts, each exact as a double.
    const double high = RoundToDouble(root);
    const double low = RoundToDouble(root - high);
    const Fixed r = FixedOf(high) + FixedOf(low);
    const Fixed half_unit{false, Natural(1) << (kFraction - 64 + BitsOfDouble(high).exponent)};
    const Fixed value = FixedOf(positive);
    const Fixed below = r - half_unit;
    const Fixed above = r + half_unit;
    EXPECT_LT(CompareFixed(below * below, value), 0) << Show(positive);
    EXPECT_GT(CompareFixed(above * above, value), 0) << Show(positive);
  }
}

}  // namespace
}  // namespace ripple::elementary

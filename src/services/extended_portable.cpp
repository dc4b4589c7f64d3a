// The x87 extended format emulated on integers: conversions, the four
// operations, the square root, rounding to an integer and comparison, each
// rounded once to a 64-bit significand.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "services/bit_cast.h"
#include "services/extended_parts.h"
#include "services/numeric.h"

#if !defined(__SIZEOF_INT128__)
#error "the portable arithmetic needs a 128-bit integer type (GCC or Clang)"
#endif

namespace ripple {

// 128 bits hold the exact product of two significands.
__extension__ typedef unsigned __int128 Wide;

namespace {

using Parts = ExtendedParts;
using Kind = ExtendedParts::Kind;

constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;

// The bits of a double and back.
std::uint64_t BitsOf(double value) {
  return BitCast<std::uint64_t>(value);
}
double DoubleOf(std::uint64_t bits) {
  return BitCast<double>(bits);
}

// value * 2^exponent by powers of two that are normal doubles: exact while
// the result is a double, infinite beyond the doubles, as ldexp gives it.
double Scaled(double value, std::int32_t exponent) {
  constexpr std::int32_t kStep = 1000;
  // A whole number below 2^64 leaves the doubles well within these.
  exponent = std::clamp(exponent, -3 * kStep, 3 * kStep);
  const auto power = [](std::int32_t e) {
    return DoubleOf(static_cast<std::uint64_t>(e + 1023) << 52);
  };
  for (; exponent > kStep; exponent -= kStep) value *= power(kStep);
  for (; exponent < -kStep; exponent += kStep) value *= power(-kStep);
  return value * power(exponent);
}

// The square root of a double in [2^126, 2^128], to within a few units in
// its last place, by Newton's iteration on m = value / 2^126 in [1, 4]
// from (m + 1) / 2, which lies above the root: five steps take the error
// from at most 25 % to the rounding of the last.
double RootOfWide(double value) {
  const double m = value * 0x1p-126;
  double root = 0.5 * (m + 1.0);
  for (int step = 0; step < 5; ++step) root = 0.5 * (root + m / root);
  return root * 0x1p63;
}

// Variable shifts and products of the 128-bit integers, in 64-bit halves.
// Without 128-bit registers (WebAssembly) the compiler calls a routine of
// its library for each of them, which costs several times these few
// steps; a shift by a constant it does in place.
Wide ShiftLeft(Wide value, int shift) {  // shift from 0 to 127
  const auto low = static_cast<std::uint64_t>(value);
  if (shift >= 64) return Wide{low << (shift - 64)} << 64;
  if (shift == 0) return value;
  const auto high = static_cast<std::uint64_t>(value >> 64);
  return (Wide{(high << shift) | (low >> (64 - shift))} << 64) | (low << shift);
}

Wide ShiftRight(Wide value, int shift) {  // shift from 0 to 127
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (shift >= 64) return high >> (shift - 64);
  if (shift == 0) return value;
  const auto low = static_cast<std::uint64_t>(value);
  return (Wide{high >> shift} << 64) | ((low >> shift) | (high << (64 - shift)));
}

// The bits below `bits` (0 to 127) set.
Wide LowBits(int bits) {
  return ShiftLeft(Wide{1}, bits) - 1;
}

// The exact product of two 64-bit integers: four products of 32-bit
// halves where the processor multiplies only 64 bits by 64.
Wide Product(std::uint64_t a, std::uint64_t b) {
#if defined(__wasm__)
  const std::uint64_t a_low = a & 0xFFFFFFFFu;
  const std::uint64_t a_high = a >> 32;
  const std::uint64_t b_low = b & 0xFFFFFFFFu;
  const std::uint64_t b_high = b >> 32;
  const std::uint64_t low = a_low * b_low;
  const std::uint64_t middle_one = a_high * b_low;
  const std::uint64_t middle_two = a_low * b_high;
  const std::uint64_t high = a_high * b_high;
  // The middle column sums below 3 * 2^32: what lies above its low 32 bits
  // carries into the high half.
  const std::uint64_t middle =
      (low >> 32) + (middle_one & 0xFFFFFFFFu) + (middle_two & 0xFFFFFFFFu);
  const std::uint64_t top = high + (middle_one >> 32) + (middle_two >> 32) + (middle >> 32);
  return (Wide{top} << 64) | ((middle << 32) | (low & 0xFFFFFFFFu));
#else
  return Wide{a} * b;
#endif
}

int LeadingZeros(Wide value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return std::countl_zero(high);
  return 64 + std::countl_zero(static_cast<std::uint64_t>(value));
}

// The one rounding point of the emulation: value * 2^(exponent - 127),
// with sticky set when non-zero bits were lost below the 128 held,
// rounded to a 64-bit significand, to nearest with ties to even.
Extended RoundToSignificand64(bool negative, std::int32_t exponent, Wide value, bool sticky) {
  if (value == 0) return Parts::Special(Kind::kZero, negative);
  const int shift = LeadingZeros(value);
  // Shifting left loses nothing; the bits below are all known zeros or
  // the sticky bit, which stays below the rounding position.
  value = ShiftLeft(value, shift);
  exponent -= shift;
  auto significand = static_cast<std::uint64_t>(value >> 64);
  const auto rest = static_cast<std::uint64_t>(value);
  const bool above_half = rest > kLeadingBit || (rest == kLeadingBit && sticky);
  const bool tie = rest == kLeadingBit && !sticky;
  if (above_half || (tie && (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // carried out of the top bit: the next power of two
      significand = kLeadingBit;
      ++exponent;
    }
  }
  return Parts::Finite(negative, exponent, significand);
}

// A finite non-zero significand shifted right by `shift` bits (0..127),
// with the bits shifted out folded into the lowest bit, which keeps any
// later rounding right as long as two or more bits lie between it and the
// rounding position.
Wide ShiftRightSticky(Wide value, int shift) {
  if (shift == 0) return value;
  if (shift >= 128) return value != 0 ? 1 : 0;
  const Wide lost = value & LowBits(shift);
  return ShiftRight(value, shift) | (lost != 0 ? 1 : 0);
}

// The magnitude order of two finite non-zero values.
bool MagnitudeBelow(const Extended& a, const Extended& b) {
  if (Parts::ExponentOf(a) != Parts::ExponentOf(b)) {
    return Parts::ExponentOf(a) < Parts::ExponentOf(b);
  }
  return Parts::SignificandOf(a) < Parts::SignificandOf(b);
}

Extended NaN() {
  return Parts::Special(Kind::kNaN, false);
}

// Rounds a finite value once, to nearest with ties to even: to `bits`
// significant bits, or below `lowest_exponent` to the grid of the
// subnormals there. Gives the rounded integer significand (one bit longer
// where it carried into the next power of two) and the exponent of its
// lowest bit.
struct Narrowed {
  std::uint64_t significand;
  std::int32_t exponent;  // of the significand's lowest bit
};
Narrowed Narrow(const Extended& x, int bits, std::int32_t lowest_exponent) {
  const std::int32_t exponent = Parts::ExponentOf(x);
  const std::uint64_t significand = Parts::SignificandOf(x);
  int drop = 64 - bits;
  if (exponent < lowest_exponent) drop += lowest_exponent - exponent;
  if (drop > 65) return {0, exponent + drop - 63};
  const Wide wide = Wide{significand} << 1;  // one bit below, for drop = 65
  const int wide_drop = drop + 1;
  const auto kept = static_cast<std::uint64_t>(ShiftRight(wide, wide_drop));
  const Wide rest = wide & LowBits(wide_drop);
  const Wide half = ShiftLeft(Wide{1}, wide_drop - 1);
  std::uint64_t rounded = kept;
  if (rest > half || (rest == half && (kept & 1) != 0)) ++rounded;
  return {rounded, exponent - 63 + drop};
}

}  // namespace

Extended Extended::Finite(bool negative, std::int32_t exponent, std::uint64_t significand) {
  Extended x;
  x.kind_ = Kind::kFinite;
  x.negative_ = negative;
  x.exponent_ = exponent;
  x.significand_ = significand;
  return x;
}

Extended Extended::Special(Kind kind, bool negative) {
  Extended x;
  x.kind_ = kind;
  x.negative_ = negative;
  return x;
}

Extended::Extended(double value) {
  const auto bits = BitsOf(value);
  negative_ = (bits >> 63) != 0;
  const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    kind_ = fraction == 0 ? Kind::kInfinite : Kind::kNaN;
    return;
  }
  if (biased == 0 && fraction == 0) {
    kind_ = Kind::kZero;
    return;
  }
  kind_ = Kind::kFinite;
  if (biased == 0) {  // subnormal: no leading bit, the exponent of the smallest normal
    const int shift = std::countl_zero(fraction);
    significand_ = fraction << shift;
    exponent_ = -1022 + 11 - shift;
  } else {
    significand_ = (fraction | (std::uint64_t{1} << 52)) << 11;
    exponent_ = biased - 1023;
  }
}

Extended::operator double() const {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  switch (kind_) {
    case Kind::kZero:
      return negative_ ? -0.0 : 0.0;
    case Kind::kInfinite:
      return negative_ ? -kInfinity : kInfinity;
    case Kind::kNaN:
      return std::numeric_limits<double>::quiet_NaN();
    case Kind::kFinite:
      break;
  }
  const Narrowed n = Narrow(*this, 53, -1022);
  if (n.significand == 0) return negative_ ? -0.0 : 0.0;
  const std::uint64_t sign = negative_ ? std::uint64_t{1} << 63 : 0;
  // A normal double: its bits put together directly (a carry into the
  // next power of two moves the exponent up by one).
  std::uint64_t significand = n.significand;
  std::int32_t exponent = n.exponent + 52;
  if (significand == (std::uint64_t{1} << 53)) {
    significand >>= 1;
    ++exponent;
  }
  if (significand >= (std::uint64_t{1} << 52) && exponent >= -1022) {
    if (exponent > 1023) return negative_ ? -kInfinity : kInfinity;
    const auto biased = static_cast<std::uint64_t>(exponent + 1023);
    return DoubleOf(sign | (biased << 52) | (significand & ((std::uint64_t{1} << 52) - 1)));
  }
  // Subnormal: exact, at most 52 bits scaled.
  const double magnitude = Scaled(static_cast<double>(n.significand), n.exponent);
  return negative_ ? -magnitude : magnitude;
}

Extended::operator float() const {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  switch (kind_) {
    case Kind::kZero:
      return negative_ ? -0.0f : 0.0f;
    case Kind::kInfinite:
      return negative_ ? -kInfinity : kInfinity;
    case Kind::kNaN:
      return std::numeric_limits<float>::quiet_NaN();
    case Kind::kFinite:
      break;
  }
  const Narrowed n = Narrow(*this, 24, -126);
  if (n.significand == 0) return negative_ ? -0.0f : 0.0f;
  // The significand has at most 25 bits: exact as a double and, scaled, a
  // single (or beyond the singles, an infinity).
  const double magnitude = Scaled(static_cast<double>(n.significand), n.exponent);
  const auto single = magnitude > static_cast<double>(std::numeric_limits<float>::max())
                          ? kInfinity
                          : static_cast<float>(magnitude);
  return negative_ ? -single : single;
}

Extended operator+(const Extended& a, const Extended& b) {
  const Kind ka = Parts::KindOf(a);
  const Kind kb = Parts::KindOf(b);
  if (ka == Kind::kNaN || kb == Kind::kNaN) return NaN();
  if (ka == Kind::kInfinite || kb == Kind::kInfinite) {
    if (ka == Kind::kInfinite && kb == Kind::kInfinite && a.IsNegative() != b.IsNegative()) {
      return NaN();
    }
    return ka == Kind::kInfinite ? a : b;
  }
  if (ka == Kind::kZero && kb == Kind::kZero) {
    // An exact zero sum is +0 in rounding to nearest, -0 only from two -0.
    return Parts::Special(Kind::kZero, a.IsNegative() && b.IsNegative());
  }
  if (ka == Kind::kZero) return b;
  if (kb == Kind::kZero) return a;
  const bool swap = MagnitudeBelow(a, b);
  const Extended& large = swap ? b : a;
  const Extended& small = swap ? a : b;
  // The significands at bits 126..63, one bit of headroom for the carry.
  const Wide large_bits = Wide{Parts::SignificandOf(large)} << 63;
  const int distance = Parts::ExponentOf(large) - Parts::ExponentOf(small);
  const Wide small_bits =
      ShiftRightSticky(Wide{Parts::SignificandOf(small)} << 63, distance > 127 ? 128 : distance);
  // Below the 128 bits nothing was lost: the sticky bit sits inside them.
  const std::int32_t exponent = Parts::ExponentOf(large) + 1;
  if (large.IsNegative() == small.IsNegative()) {
    return RoundToSignificand64(large.IsNegative(), exponent, large_bits + small_bits, false);
  }
  // Where the difference cancels leading bits, the smaller operand moved by
  // at most one place and lost nothing.
  const Wide difference = large_bits - small_bits;
  if (difference == 0) return Parts::Special(Kind::kZero, false);
  return RoundToSignificand64(large.IsNegative(), exponent, difference, false);
}

Extended operator-(const Extended& a, const Extended& b) {
  return a + (-b);
}

Extended operator*(const Extended& a, const Extended& b) {
  const Kind ka = Parts::KindOf(a);
  const Kind kb = Parts::KindOf(b);
  const bool negative = a.IsNegative() != b.IsNegative();
  if (ka == Kind::kNaN || kb == Kind::kNaN) return NaN();
  if (ka == Kind::kInfinite || kb == Kind::kInfinite) {
    if (ka == Kind::kZero || kb == Kind::kZero) return NaN();
    return Parts::Special(Kind::kInfinite, negative);
  }
  if (ka == Kind::kZero || kb == Kind::kZero) return Parts::Special(Kind::kZero, negative);
  // The product of two 64-bit significands fits in 128 bits exactly.
  const Wide product = Product(Parts::SignificandOf(a), Parts::SignificandOf(b));
  return RoundToSignificand64(negative, Parts::ExponentOf(a) + Parts::ExponentOf(b) + 1, product,
                              false);
}

Extended operator/(const Extended& a, const Extended& b) {
  const Kind ka = Parts::KindOf(a);
  const Kind kb = Parts::KindOf(b);
  const bool negative = a.IsNegative() != b.IsNegative();
  if (ka == Kind::kNaN || kb == Kind::kNaN) return NaN();
  if (ka == Kind::kInfinite) {
    if (kb == Kind::kInfinite) return NaN();
    return Parts::Special(Kind::kInfinite, negative);
  }
  if (kb == Kind::kInfinite) return Parts::Special(Kind::kZero, negative);
  if (kb == Kind::kZero) {
    // With the exceptions masked the x87 gives an infinity, or for 0 / 0 a
    // NaN; the store that follows reports it.
    if (ka == Kind::kZero) return NaN();
    return Parts::Special(Kind::kInfinite, negative);
  }
  if (ka == Kind::kZero) return Parts::Special(Kind::kZero, negative);
  // The quotient of the significands scaled by 2^64 lies in (2^63, 2^65):
  // the 64 bits of the result, or 63 of them. One more quotient bit from
  // the remainder gives at least the first bit below the result, and what
  // remains tells whether anything lies further below.
  const Wide divisor = Parts::SignificandOf(b);
  const Wide dividend = Wide{Parts::SignificandOf(a)} << 64;
  Wide quotient = dividend / divisor;
  Wide remainder = (dividend % divisor) << 1;  // below 2^65: it fits
  quotient <<= 1;
  if (remainder >= divisor) {
    quotient |= 1;
    remainder -= divisor;
  }
  // quotient * 2^(ea - eb - 65) is the value: in the rounding point's
  // terms (value * 2^(exponent - 127)) the exponent is ea - eb + 62.
  return RoundToSignificand64(negative, Parts::ExponentOf(a) - Parts::ExponentOf(b) + 62, quotient,
                              remainder != 0);
}

Extended SquareRootOf(const Extended& x) {
  switch (Parts::KindOf(x)) {
    case Kind::kNaN:
      return x;
    case Kind::kZero:
      return x;  // the square root of -0 is -0
    case Kind::kInfinite:
      return x.IsNegative() ? NaN() : x;
    case Kind::kFinite:
      break;
  }
  if (x.IsNegative()) return NaN();
  // x = s * 2^(e - 63). With N = s * 2^shift in [2^126, 2^128) and
  // e - 63 - shift even, sqrt(x) = sqrt(N) * 2^((e - 63 - shift) / 2),
  // and the integer root of N has exactly 64 bits.
  const std::int32_t e = Parts::ExponentOf(x);
  const int shift = (e % 2 == 0) ? 63 : 64;
  const Wide n = ShiftLeft(Wide{Parts::SignificandOf(x)}, shift);
  // A first root in doubles, one Newton step on the integers, and then the
  // last unit settled exactly.
  const double estimate = RootOfWide(static_cast<double>(n));
  Wide root =
      estimate >= 18446744073709551615.0 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(estimate);
  root = (root + n / root) / 2;
  if (root > ~std::uint64_t{0}) root = ~std::uint64_t{0};
  const auto square = [](Wide r) {
    return Product(static_cast<std::uint64_t>(r), static_cast<std::uint64_t>(r));
  };
  while (square(root) > n) --root;
  while (root < ~std::uint64_t{0} && square(root + 1) <= n) ++root;
  // sqrt(N) is never exactly a half-integer: it lies above root + 1/2
  // exactly when N - root^2 exceeds root.
  const Wide remainder = n - square(root);
  const std::int32_t exponent = (e - 63 - shift) / 2 + 63;
  // root * 2^(exponent - 63) as value * 2^(exponent' - 127): shift up 64.
  const Wide placed = (root << 64) >> 1;
  const Wide half = Wide{1} << 62;  // half a unit of root, at its new place
  const Wide value = remainder > root ? placed | half | 1 : (remainder != 0 ? placed | 1 : placed);
  return RoundToSignificand64(false, exponent + 1, value, false);
}

Extended NearestInteger(const Extended& x) {
  if (Parts::KindOf(x) != Kind::kFinite) return x;
  const std::int32_t e = Parts::ExponentOf(x);
  if (e >= 63) return x;  // no fraction bits left
  if (e < -1) return Parts::Special(Kind::kZero, x.IsNegative());
  const std::uint64_t s = Parts::SignificandOf(x);
  const int drop = 63 - e;  // 1..64 fraction bits
  const Wide wide = Wide{s};
  auto whole = static_cast<std::uint64_t>(ShiftRight(wide, drop));
  const Wide rest = wide & LowBits(drop);
  const Wide half = ShiftLeft(Wide{1}, drop - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  if (whole == 0) return Parts::Special(Kind::kZero, x.IsNegative());
  const int lead = 63 - std::countl_zero(whole);
  return Parts::Finite(x.IsNegative(), lead, whole << (63 - lead));
}

std::partial_ordering operator<=>(const Extended& a, const Extended& b) {
  const Kind ka = Parts::KindOf(a);
  const Kind kb = Parts::KindOf(b);
  if (ka == Kind::kNaN || kb == Kind::kNaN) return std::partial_ordering::unordered;
  if (ka == Kind::kZero && kb == Kind::kZero) return std::partial_ordering::equivalent;
  // The sign, then the magnitude: infinities above every finite value.
  const auto sign_of = [](const Extended& x, Kind k) {
    return k == Kind::kZero ? 0 : (x.IsNegative() ? -1 : 1);
  };
  const int sa = sign_of(a, ka);
  const int sb = sign_of(b, kb);
  if (sa != sb) return sa < sb ? std::partial_ordering::less : std::partial_ordering::greater;
  // Same sign, both non-zero.
  const auto magnitude_order = [&]() -> std::partial_ordering {
    if (ka == Kind::kInfinite || kb == Kind::kInfinite) {
      if (ka == kb) return std::partial_ordering::equivalent;
      return ka == Kind::kInfinite ? std::partial_ordering::greater : std::partial_ordering::less;
    }
    if (MagnitudeBelow(a, b)) return std::partial_ordering::less;
    if (MagnitudeBelow(b, a)) return std::partial_ordering::greater;
    return std::partial_ordering::equivalent;
  }();
  if (sa > 0) return magnitude_order;
  if (magnitude_order == std::partial_ordering::less) return std::partial_ordering::greater;
  if (magnitude_order == std::partial_ordering::greater) return std::partial_ordering::less;
  return magnitude_order;
}

}  // namespace ripple

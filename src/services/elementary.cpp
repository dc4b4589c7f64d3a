// Correctly rounded sine, cosine, arc tangent and power on integers.
//
// Every value is worked out at a precision of 64 N bits (N limbs of 64
// bits) with a bound on its error; the value rounds to the same 64-bit
// significand as the exact result whenever it lies further than that bound
// from each point half-way between two extended values. Otherwise the
// work is done again with twice as many limbs. The sine and cosine of a
// non-zero number and the arc tangent are transcendental, so they never
// lie on such a point and some precision always decides; 128 bits decide
// all but about one value in 2^40.
//
// Arithmetic: numbers are little-endian arrays of 64-bit limbs, either
// fractions (value = limbs / 2^(64 K)) or floating values with an N-limb
// significand (class Real); every product and quotient is truncated, so an
// operation is wrong by less than one or two units of its last limb, and
// the bounds below count those units generously.
#include "services/elementary.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "services/bit_cast.h"

#if !defined(__SIZEOF_INT128__)
#error "the elementary functions need a 128-bit integer type (GCC or Clang)"
#endif

namespace ripple::elementary {

namespace {

__extension__ typedef unsigned __int128 Wide;

// 2/pi, the double nearest.
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

template <int K>
struct Limbs {
  std::uint64_t v[K] = {};
  std::uint64_t& operator[](int i) { return v[i]; }
  const std::uint64_t& operator[](int i) const { return v[i]; }
};

// --- Whole numbers of K limbs ------------------------------------------

template <int K>
bool IsZero(const Limbs<K>& a) {
  for (std::uint64_t limb : a.v) {
    if (limb != 0) return false;
  }
  return true;
}

// The position of the highest set bit, or -1 for zero.
template <int K>
int TopBit(const Limbs<K>& a) {
  for (int i = K - 1; i >= 0; --i) {
    if (a[i] != 0) return 64 * i + 63 - __builtin_clzll(a[i]);
  }
  return -1;
}

// The 64 bits of a from bit `position` upwards; bits outside a are zeros.
template <int K>
std::uint64_t BitsFrom(const Limbs<K>& a, int position) {
  const auto limb = [&](int i) -> std::uint64_t { return i >= 0 && i < K ? a[i] : 0; };
  const int q = position >= 0 ? position / 64 : -((-position + 63) / 64);
  const int offset = position - 64 * q;
  if (offset == 0) return limb(q);
  return (limb(q) >> offset) | (limb(q + 1) << (64 - offset));
}

// a shifted so that its bit `from` lands on bit `to` of the result, the
// bits that fall below bit 0 dropped.
template <int N, int K>
Limbs<N> Moved(const Limbs<K>& a, int from, int to) {
  Limbs<N> result{};
  for (int j = 0; j < N; ++j) result[j] = BitsFrom<K>(a, from - to + 64 * j);
  return result;
}

template <int K>
bool AddTo(Limbs<K>& a, const Limbs<K>& b) {  // a += b; the carry out
  std::uint64_t carry = 0;
  for (int i = 0; i < K; ++i) {
    const Wide sum = Wide{a[i]} + b[i] + carry;
    a[i] = static_cast<std::uint64_t>(sum);
    carry = static_cast<std::uint64_t>(sum >> 64);
  }
  return carry != 0;
}

template <int K>
bool SubtractFrom(Limbs<K>& a, const Limbs<K>& b) {  // a -= b; the borrow out
  std::uint64_t borrow = 0;
  for (int i = 0; i < K; ++i) {
    const Wide difference = Wide{a[i]} - b[i] - borrow;
    a[i] = static_cast<std::uint64_t>(difference);
    borrow = static_cast<std::uint64_t>(difference >> 64) & 1;
  }
  return borrow != 0;
}

template <int K>
void Negate(Limbs<K>& a) {  // 2^(64 K) - a
  Limbs<K> zero{};
  SubtractFrom(zero, a);
  a = zero;
}

template <int K>
bool Below(const Limbs<K>& a, const Limbs<K>& b) {
  for (int i = K - 1; i >= 0; --i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return false;
}

template <int K>
std::uint64_t MultiplySmall(Limbs<K>& a, std::uint64_t m) {  // a *= m; the limb above
  std::uint64_t carry = 0;
  for (int i = 0; i < K; ++i) {
    const Wide product = Wide{a[i]} * m + carry;
    a[i] = static_cast<std::uint64_t>(product);
    carry = static_cast<std::uint64_t>(product >> 64);
  }
  return carry;
}

// (remainder * 2^(64 K) + a) / d into a, truncated; remainder < d.
template <int K>
void DivideSmall(Limbs<K>& a, std::uint64_t d, std::uint64_t remainder = 0) {
  Wide r = remainder;
  for (int i = K - 1; i >= 0; --i) {
    r = (r << 64) | a[i];
    a[i] = static_cast<std::uint64_t>(r / d);
    r %= d;
  }
}

template <int A, int B>
Limbs<A + B> MultiplyFull(const Limbs<A>& a, const Limbs<B>& b) {
  Limbs<A + B> product{};
  for (int i = 0; i < A; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < B; ++j) {
      const Wide sum = Wide{a[i]} * b[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint64_t>(sum);
      carry = static_cast<std::uint64_t>(sum >> 64);
    }
    product[i + B] = carry;
  }
  return product;
}

// The product of two fractions, truncated to a fraction of N limbs.
template <int N>
Limbs<N> FractionProduct(const Limbs<N>& a, const Limbs<N>& b) {
  const Limbs<2 * N> product = MultiplyFull<N, N>(a, b);
  Limbs<N> high;
  for (int i = 0; i < N; ++i) high[i] = product[N + i];
  return high;
}

// --- Floating values with an N-limb significand ------------------------

// (-1)^negative * significand * 2^(exponent - 64 N + 1): the significand's
// top bit is set, so `exponent` is the power of two of the leading bit.
// Zero has a zero significand.
template <int N>
struct Real {
  bool negative = false;
  std::int32_t exponent = 0;
  Limbs<N> significand{};
  bool IsZero() const { return significand[N - 1] == 0; }
};

// value * 2^lowest, value a K-limb whole number: truncated to N limbs.
template <int N, int K>
Real<N> RealOf(bool negative, const Limbs<K>& value, std::int32_t lowest) {
  Real<N> r;
  const int top = TopBit<K>(value);
  if (top < 0) return r;
  r.negative = negative;
  r.exponent = lowest + top;
  r.significand = Moved<N, K>(value, top, 64 * N - 1);
  return r;
}

template <int N>
Real<N> One() {
  Real<N> one;
  one.significand[N - 1] = std::uint64_t{1} << 63;
  return one;
}

template <int N>
Real<N> RealOf(const ExtendedBits& x) {
  Real<N> r;
  r.negative = x.negative;
  r.exponent = x.exponent;
  r.significand[N - 1] = x.significand;
  return r;
}

template <int N>
Real<N> RealOfWhole(std::uint64_t whole) {
  return RealOf<N, 1>(false, Limbs<1>{{whole}}, 0);
}

template <int N>
Real<N> Negated(Real<N> a) {
  a.negative = !a.negative;
  return a;
}

template <int N>
Real<N> Scaled(Real<N> a, std::int32_t power_of_two) {
  a.exponent += power_of_two;
  return a;
}

template <int N>
bool MagnitudeBelow(const Real<N>& a, const Real<N>& b) {
  if (a.IsZero() || b.IsZero()) return a.IsZero() && !b.IsZero();
  if (a.exponent != b.exponent) return a.exponent < b.exponent;
  return Below<N>(a.significand, b.significand);
}

template <int N>
Real<N> operator*(const Real<N>& a, const Real<N>& b) {
  if (a.IsZero() || b.IsZero()) return Real<N>{};
  const Limbs<2 * N> product = MultiplyFull<N, N>(a.significand, b.significand);
  return RealOf<N, 2 * N>(a.negative != b.negative, product,
                          a.exponent + b.exponent - 2 * (64 * N - 1));
}

// The sum, from both significands set side by side in N + 1 limbs with a
// bit of headroom at the top; what the smaller loses below them is less
// than a unit of the larger's last bit.
template <int N>
Real<N> operator+(const Real<N>& a, const Real<N>& b) {
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  const bool swap = MagnitudeBelow(a, b);
  const Real<N>& large = swap ? b : a;
  const Real<N>& small = swap ? a : b;
  constexpr int kTop = 64 * N + 62;
  const Limbs<N + 1> large_bits = Moved<N + 1, N>(large.significand, 64 * N - 1, kTop);
  const std::int64_t distance = std::int64_t{large.exponent} - small.exponent;
  if (distance > 64 * N + 64) return large;
  const Limbs<N + 1> small_bits =
      Moved<N + 1, N>(small.significand, 64 * N - 1, kTop - static_cast<int>(distance));
  Limbs<N + 1> sum = large_bits;
  if (large.negative == small.negative) {
    AddTo(sum, small_bits);
  } else {
    SubtractFrom(sum, small_bits);
  }
  return RealOf<N, N + 1>(large.negative, sum, large.exponent - kTop);
}

template <int N>
Real<N> operator-(const Real<N>& a, const Real<N>& b) {
  return a + Negated(b);
}

template <int N>
Real<N> TimesSmall(const Real<N>& a, std::uint64_t m) {
  Limbs<N + 1> wide{};
  for (int i = 0; i < N; ++i) wide[i] = a.significand[i];
  MultiplySmall(wide, m);
  return RealOf<N, N + 1>(a.negative, wide, a.exponent - (64 * N - 1));
}

template <int N>
Real<N> OverSmall(const Real<N>& a, std::uint64_t d) {
  Limbs<N + 1> wide{};
  for (int i = 0; i < N; ++i) wide[i + 1] = a.significand[i];
  DivideSmall(wide, d);
  return RealOf<N, N + 1>(a.negative, wide, a.exponent - (64 * N - 1) - 64);
}

// A power of two as a double, for 2^-1022 <= value <= 2^1023.
double PowerOfTwo(int exponent) {
  return BitCast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

// The value of a, roughly, as a double (its top 64 bits rounded); for
// estimates only, within the range of doubles.
template <int N>
double Approximately(const Real<N>& a) {
  if (a.IsZero()) return 0.0;
  const int e = a.exponent < -900 ? -900 : (a.exponent > 900 ? 900 : a.exponent);
  const double value = static_cast<double>(a.significand[N - 1]) * PowerOfTwo(e - 63);
  return a.negative ? -value : value;
}

// 1 / d by Newton's iteration from the double reciprocal: each step doubles
// the bits that are right, from about 50, and the last leaves an error of a
// few units of the last limb.
template <int N>
Real<N> Reciprocal(const Real<N>& d) {
  const double top = static_cast<double>(d.significand[N - 1] >> 11) * 0x1p-52;  // in [1, 2)
  const double first = 1.0 / top;
  Real<N> r = RealOf<N, 1>(false, Limbs<1>{{static_cast<std::uint64_t>(first * 0x1p62)}}, -62);
  r.exponent -= d.exponent;
  const Real<N> magnitude = [&] {
    Real<N> m = d;
    m.negative = false;
    return m;
  }();
  for (int bits = 50; bits < 64 * N + 8; bits *= 2) r = r + r * (One<N>() - magnitude * r);
  r = r + r * (One<N>() - magnitude * r);
  r.negative = d.negative;
  return r;
}

// --- Rounding once to 64 bits ------------------------------------------

// v rounded to a 64-bit significand, when its error (below |v| times
// 2^-accurate_bits) cannot move it across a half-way point; with `force`
// the nearest anyway, and the even neighbour for a value that lies on a
// half-way point as far as this precision can tell.
template <int N>
std::optional<ExtendedBits> RoundedIfCertain(const Real<N>& v, int accurate_bits, bool force) {
  static_assert(N >= 2);
  // In units of the last bit the error is below 2^(64 N - accurate_bits),
  // as the significand is below 2^(64 N).
  const int tolerance = 64 * N - accurate_bits;
  Limbs<N - 1> low;
  for (int i = 0; i < N - 1; ++i) low[i] = v.significand[i];
  Limbs<N - 1> half{};
  half[N - 2] = std::uint64_t{1} << 63;
  const bool above = Below<N - 1>(half, low);
  Limbs<N - 1> distance = above ? low : half;
  SubtractFrom(distance, above ? half : low);
  const bool undecided = tolerance >= 64 * (N - 1) - 2 || TopBit<N - 1>(distance) <= tolerance;
  if (undecided && !force) return std::nullopt;
  // Forced, a value that even the last precision finds on a half-way point
  // is taken to be on it: only an exact power can be so close.
  const bool tie = undecided;
  ExtendedBits result{v.negative, v.exponent, v.significand[N - 1]};
  if (tie ? (result.significand & 1) != 0 : above) {
    ++result.significand;
    if (result.significand == 0) {
      result.significand = std::uint64_t{1} << 63;
      ++result.exponent;
    }
  }
  return result;
}

// --- Constants, worked out once for each precision ---------------------

// pi/2 from Machin's formula, pi/4 = 4 atan(1/5) - atan(1/239), with
// atan(1/m) = sum (-1)^k / ((2k + 1) m^(2k + 1)). The fractions are of G
// limbs, two more than asked for, so that the few hundred truncations
// stay far below the last limb kept.
template <int G>
Limbs<G> ArcTangentOfReciprocal(std::uint64_t m) {
  Limbs<G> power{};
  DivideSmall(power, m, 1);  // 1/m
  Limbs<G> sum = power;
  for (std::uint64_t k = 1; !IsZero<G>(power); ++k) {
    DivideSmall(power, m * m);
    Limbs<G> term = power;
    DivideSmall(term, 2 * k + 1);
    if (k % 2 == 1) {
      SubtractFrom(sum, term);
    } else {
      AddTo(sum, term);
    }
  }
  return sum;
}

// pi/2 times 2^(64 F), truncated: F fraction limbs under one whole limb.
template <int F>
Limbs<F + 1> HalfPi() {
  constexpr int G = F + 2;
  Limbs<G + 1> eight_a{};
  Limbs<G + 1> two_b{};
  const Limbs<G> a = ArcTangentOfReciprocal<G>(5);
  const Limbs<G> b = ArcTangentOfReciprocal<G>(239);
  for (int i = 0; i < G; ++i) {
    eight_a[i] = a[i];
    two_b[i] = b[i];
  }
  MultiplySmall(eight_a, 8);
  MultiplySmall(two_b, 2);
  SubtractFrom(eight_a, two_b);
  Limbs<F + 1> result;
  for (int i = 0; i <= F; ++i) result[i] = eight_a[i + 2];
  return result;
}

template <int N>
struct Constants {
  // pi/2 with one whole limb and N + 1 fraction limbs, for the reduction.
  Limbs<N + 2> half_pi_fixed;
  Real<N> half_pi;
  Real<N> ln2;
  // 1/(2n+1)! and 1/(2n)! for n = 1, 2, ... as N-limb fractions, as far
  // as a term of the series can still reach the last limb for |z| < 0.65.
  std::vector<Limbs<N>> sine;
  std::vector<Limbs<N>> cosine;

  Constants() {
    half_pi_fixed = HalfPi<N + 1>();
    half_pi = RealOf<N, N + 2>(false, half_pi_fixed, -64 * (N + 1));
    // 1/k! from 1/2 on, with a limb to spare.
    Limbs<N + 1> reciprocal{};
    reciprocal[N] = std::uint64_t{1} << 63;
    for (std::uint64_t k = 2;; ++k) {
      if (k > 2) DivideSmall(reciprocal, k);
      Limbs<N> kept;
      for (int i = 0; i < N; ++i) kept[i] = reciprocal[i + 1];
      (k % 2 == 0 ? cosine : sine).push_back(kept);
      // log2 of the term 0.65^(k/2) / k!, with 0.65 < 2^-0.62.
      const double term_bits = (TopBit<N + 1>(reciprocal) - 64 * (N + 1)) - 0.62 * (k / 2.0);
      if (k % 2 == 1 && term_bits < -(64.0 * N + 8.0)) break;
    }
    ln2 = TwiceArcTanhSeries(OverSmall(One<N>(), 3));
  }

  // 2 atanh(u) = 2u (1 + u^2/3 + u^4/5 + ...), for |u| <= 0.18.
  static Real<N> TwiceArcTanhSeries(const Real<N>& u) {
    if (u.IsZero()) return u;
    const Real<N> u2 = u * u;
    Real<N> power = One<N>();
    Real<N> sum = One<N>();
    for (std::uint64_t j = 1;; ++j) {
      power = power * u2;
      const Real<N> term = OverSmall(power, 2 * j + 1);
      if (term.exponent < sum.exponent - 64 * N - 4) break;
      sum = sum + term;
    }
    return Scaled(u * sum, 1);
  }
};

template <int N>
const Constants<N>& ConstantsOf() {
  static const Constants<N> constants;
  return constants;
}

// --- Sine and cosine ---------------------------------------------------

// sum_{n >= 1} (-1)^(n-1) c_n z^(n-1) by Horner's rule. Each partial sum
// lies between 0 and its first coefficient, as every coefficient exceeds
// z times the next, so the subtractions never go below zero.
template <int N>
Limbs<N> SeriesTail(const std::vector<Limbs<N>>& c, const Limbs<N>& z) {
  Limbs<N> sum = c.back();
  for (std::size_t i = c.size() - 1; i-- > 0;) {
    const Limbs<N> product = FractionProduct<N>(z, sum);
    sum = c[i];
    SubtractFrom(sum, product);
  }
  return sum;
}

// 1 - z * tail as a value in [0.5, 1].
template <int N>
Real<N> OneLess(const Limbs<N>& z, const Limbs<N>& tail) {
  Limbs<N> difference = FractionProduct<N>(z, tail);
  if (IsZero<N>(difference)) return One<N>();
  Negate(difference);
  return RealOf<N, N>(false, difference, -64 * N);
}

// sin(x) or cos(x) at 64 N bits, rounded once if that settles it.
template <int N>
std::optional<ExtendedBits> SineOrCosineAt(const ExtendedBits& x, bool cosine, bool force) {
  const Constants<N>& constants = ConstantsOf<N>();
  // |x| less the nearest multiple k of pi/2, on N + 1 fraction limbs under
  // a whole one: x is exact there (its last bit is at least 2^-64 once
  // |x| >= 1/2), the product k * pi/2 is wrong by less than 2k units of
  // the last limb, and the difference is exact.
  const std::uint64_t k =
      x.exponent < -1 ? 0
                      : static_cast<std::uint64_t>(static_cast<double>(x.significand) *
                                                       PowerOfTwo(x.exponent - 63) * kTwoOverPi +
                                                   0.5);
  Real<N> r = RealOf<N>(x);
  r.negative = false;
  int accurate_bits = 64 * N - 16;
  if (k != 0) {
    constexpr int F = N + 1;
    const Limbs<1> significand{{x.significand}};
    Limbs<F + 1> reduced = Moved<F + 1, 1>(significand, 63, x.exponent + 64 * F);
    Limbs<F + 1> multiple = constants.half_pi_fixed;
    MultiplySmall(multiple, k);
    const bool negative = SubtractFrom(reduced, multiple);
    if (negative) Negate(reduced);
    r = RealOf<N, F + 1>(negative, reduced, -64 * F);
    // The reduced value's relative error: below 2k units over its top bit.
    const int k_bits = 64 - __builtin_clzll(k);
    const int reduced_bits = TopBit<F + 1>(reduced) - 1 - k_bits - 4;
    if (reduced_bits < accurate_bits) accurate_bits = reduced_bits;
    if (accurate_bits < 8 && !force) return std::nullopt;
  }
  // z = r^2 as a fraction (|r| < 0.79, so z < 0.65).
  Limbs<N> z{};
  if (!r.IsZero()) {
    const Limbs<2 * N> square = MultiplyFull<N, N>(r.significand, r.significand);
    // square * 2^(2 e - 2 (64 N - 1)) as a fraction of N limbs.
    const int shift = 64 * N - 2 - 2 * r.exponent;
    if (shift < 128 * N) z = Moved<N, 2 * N>(square, shift, 0);
  }
  // sin r = r (1 - z/3! + z^2/5! - ...), cos r = 1 - z/2! + z^2/4! - ...
  const auto sine_of_r = [&] { return r * OneLess<N>(z, SeriesTail<N>(constants.sine, z)); };
  const auto cosine_of_r = [&] { return OneLess<N>(z, SeriesTail<N>(constants.cosine, z)); };
  // sin(r + k pi/2) and cos(r + k pi/2) by the quadrant k mod 4.
  const unsigned quadrant = static_cast<unsigned>(k % 4) + (cosine ? 1 : 0);
  Real<N> value = quadrant % 2 == 0 ? sine_of_r() : cosine_of_r();
  if (quadrant % 4 >= 2) value = Negated(value);
  if (x.negative && !cosine) value = Negated(value);
  return RoundedIfCertain(value, accurate_bits, force);
}

template <typename Attempt>
ExtendedBits RoundedCorrectly(Attempt attempt) {
  if (auto result = attempt(std::integral_constant<int, 2>{}, false)) return *result;
  if (auto result = attempt(std::integral_constant<int, 4>{}, false)) return *result;
  if (auto result = attempt(std::integral_constant<int, 8>{}, false)) return *result;
  return *attempt(std::integral_constant<int, 16>{}, true);
}

// --- Arc tangent -------------------------------------------------------

// atan(a) for 0 < a <= 1 by Euler's series, whose terms are all positive:
// atan(a) = a/(1 + a^2) * sum t_n, t_0 = 1, t_n = t_(n-1) * y * 2n/(2n+1),
// with y = a^2/(1 + a^2) <= 1/2.
template <int N>
Real<N> ArcTangentUpToOne(const Real<N>& a) {
  const Real<N> a2 = a * a;
  const Real<N> inverse = Reciprocal(One<N>() + a2);
  const Real<N> y = a2 * inverse;
  Real<N> term = One<N>();
  Real<N> sum = One<N>();
  for (std::uint64_t n = 1;; ++n) {
    term = OverSmall(TimesSmall(term * y, 2 * n), 2 * n + 1);
    if (term.IsZero() || term.exponent < sum.exponent - 64 * N - 4) break;
    sum = sum + term;
  }
  return a * inverse * sum;
}

template <int N>
std::optional<ExtendedBits> ArcTangentAt(const ExtendedBits& x, bool force) {
  Real<N> a = RealOf<N>(x);
  a.negative = false;
  const bool beyond_one = MagnitudeBelow(One<N>(), a);
  // Beyond 1, pi/2 - atan(1/|x|), which is at least pi/4: the difference
  // loses at most a bit.
  Real<N> value = beyond_one ? ConstantsOf<N>().half_pi - ArcTangentUpToOne(Reciprocal(a))
                             : ArcTangentUpToOne(a);
  value.negative = x.negative;
  return RoundedIfCertain(value, 64 * N - 24, force);
}

// --- Power -------------------------------------------------------------

// ln(base): the exponent's multiple of ln 2 and the logarithm of the
// significand, taken into [sqrt(1/2), sqrt(2)), as 2 atanh((m-1)/(m+1)).
template <int N>
Real<N> NaturalLog(const ExtendedBits& base) {
  std::int64_t power = base.exponent;
  Real<N> m = RealOf<N>(ExtendedBits{false, 0, base.significand});
  if (base.significand > 0xB504F333F9DE6484u) {  // sqrt(2) * 2^63, rounded down
    m.exponent = -1;
    ++power;
  }
  const Real<N> u = (m - One<N>()) * Reciprocal(m + One<N>());
  const Constants<N>& constants = ConstantsOf<N>();
  const Real<N> of_significand = Constants<N>::TwiceArcTanhSeries(u);
  Real<N> of_power =
      TimesSmall(constants.ln2, static_cast<std::uint64_t>(power < 0 ? -power : power));
  if (power < 0) of_power = Negated(of_power);
  return of_power + of_significand;
}

// base^exponent = e^t with t = exponent * ln(base) = j ln 2 + f, |f| <= 0.35,
// and e^f by its Taylor series. t is wrong by a few units of its last limb,
// so f is by as many of t's size, and the result by that much relatively.
template <int N>
std::optional<ExtendedBits> PowerAt(const ExtendedBits& base, const ExtendedBits& exponent,
                                    bool force) {
  const Real<N> t = RealOf<N>(exponent) * NaturalLog<N>(base);
  if (t.IsZero()) return ExtendedBits{false, 0, std::uint64_t{1} << 63};
  const Constants<N>& constants = ConstantsOf<N>();
  const double j_estimate = Approximately(t) / Approximately(constants.ln2);
  const auto j = static_cast<std::int64_t>(j_estimate + (j_estimate < 0 ? -0.5 : 0.5));
  Real<N> j_ln2 = TimesSmall(constants.ln2, static_cast<std::uint64_t>(j < 0 ? -j : j));
  if (j < 0) j_ln2 = Negated(j_ln2);
  const Real<N> f = t - j_ln2;
  Real<N> term = One<N>();
  Real<N> sum = One<N>();
  for (std::uint64_t n = 1; !f.IsZero(); ++n) {
    term = OverSmall(term * f, n);
    if (term.IsZero() || term.exponent < sum.exponent - 64 * N - 4) break;
    sum = sum + term;
  }
  const int size_bits = t.exponent > 0 ? t.exponent + 1 : 0;
  std::optional<ExtendedBits> result = RoundedIfCertain(sum, 64 * N - 32 - size_bits, force);
  if (result) result->exponent += static_cast<std::int32_t>(j);
  return result;
}

}  // namespace

ExtendedBits SineOf(ExtendedBits x) {
  return RoundedCorrectly(
      [&](auto n, bool force) { return SineOrCosineAt<decltype(n)::value>(x, false, force); });
}

ExtendedBits CosineOf(ExtendedBits x) {
  return RoundedCorrectly(
      [&](auto n, bool force) { return SineOrCosineAt<decltype(n)::value>(x, true, force); });
}

ExtendedBits ArcTangentOf(ExtendedBits x) {
  return RoundedCorrectly(
      [&](auto n, bool force) { return ArcTangentAt<decltype(n)::value>(x, force); });
}

ExtendedBits PowerOf(ExtendedBits base, ExtendedBits exponent) {
  return RoundedCorrectly(
      [&](auto n, bool force) { return PowerAt<decltype(n)::value>(base, exponent, force); });
}

double Log2Times(ExtendedBits base, ExtendedBits exponent) {
  const Real<2> t = RealOf<2>(exponent) * NaturalLog<2>(base);
  return Approximately(t) / Approximately(ConstantsOf<2>().ln2);
}

}  // namespace ripple::elementary

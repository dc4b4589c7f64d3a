#pragma once

#include <cfloat>
#include <compare>
#include <cstdint>

namespace ripple {

// The shading's singles and the field's doubles must round exactly as IEEE
// single and double arithmetic rounds; a machine that keeps float or
// double expressions in a wider format would round them twice.
static_assert(FLT_EVAL_METHOD == 0,
              "float and double expressions must be evaluated in their own format");

// The x87 80-bit extended format without the x87: a sign, a 64-bit
// significand with its leading bit explicit, and an exponent. Each
// operation gives the exact result rounded once to 64 bits, to nearest
// with ties to even, as the x87 does with its precision control at 64
// bits; the significand arithmetic is done on integers, so the result
// does not depend on the machine's floating-point unit.
//
// The exponent is not bounded, so intermediates never overflow or
// underflow here; a value is checked when it is stored as a double or a
// single, which is where the x87 program reports its overflows too.
class Extended {
 public:
  constexpr Extended() = default;
  // Exact: a double, a single and a 32-bit integer each fit in 64 bits.
  Extended(double value);  // NOLINT: the x87 widens operands implicitly
  Extended(float value) : Extended(static_cast<double>(value)) {}  // NOLINT
  Extended(int value) : Extended(static_cast<double>(value)) {}    // NOLINT

  // The value rounded once to the nearest double (ties to even), infinite
  // beyond the double range.
  explicit operator double() const;
  // The value rounded once to the nearest single, infinite beyond its range.
  explicit operator float() const;

  bool IsNaN() const { return kind_ == Kind::kNaN; }
  bool IsInfinite() const { return kind_ == Kind::kInfinite; }
  bool IsZero() const { return kind_ == Kind::kZero; }
  bool IsNegative() const { return negative_; }

  friend Extended operator+(const Extended& a, const Extended& b);
  friend Extended operator-(const Extended& a, const Extended& b);
  friend Extended operator*(const Extended& a, const Extended& b);
  friend Extended operator/(const Extended& a, const Extended& b);
  friend Extended operator-(const Extended& a) {
    Extended negated = a;
    negated.negative_ = !a.negative_;
    return negated;
  }
  // IEEE comparison: a NaN is unordered, +0 equals -0.
  friend std::partial_ordering operator<=>(const Extended& a, const Extended& b);
  friend bool operator==(const Extended& a, const Extended& b) {
    return (a <=> b) == std::partial_ordering::equivalent;
  }

  // The correctly rounded square root; a negative operand gives a NaN.
  friend Extended SquareRootOf(const Extended& x);
  // The nearest integer, ties to even, as an Extended.
  friend Extended NearestInteger(const Extended& x);

 private:
  enum class Kind : std::uint8_t { kZero, kFinite, kInfinite, kNaN };
  static Extended Finite(bool negative, std::int32_t exponent, std::uint64_t significand);
  static Extended Special(Kind kind, bool negative);
  friend struct ExtendedParts;

  Kind kind_ = Kind::kZero;
  bool negative_ = false;
  // A finite value is significand * 2^(exponent - 63), the significand's
  // bit 63 set: exponent is the power of two of the leading bit.
  std::int32_t exponent_ = 0;
  std::uint64_t significand_ = 0;
};

}  // namespace ripple

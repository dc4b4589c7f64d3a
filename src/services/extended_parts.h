#pragma once

#include <cstdint>

#include "services/numeric.h"

namespace ripple {

// Access to the representation of the emulated extended format, for the
// emulation itself and for the elementary functions' conversions.
struct ExtendedParts {
  using Kind = Extended::Kind;
  static Kind KindOf(const Extended& x) { return x.kind_; }
  static std::int32_t ExponentOf(const Extended& x) { return x.exponent_; }
  static std::uint64_t SignificandOf(const Extended& x) { return x.significand_; }
  static Extended Finite(bool negative, std::int32_t exponent, std::uint64_t significand) {
    return Extended::Finite(negative, exponent, significand);
  }
  static Extended Special(Kind kind, bool negative) { return Extended::Special(kind, negative); }
};

}  // namespace ripple

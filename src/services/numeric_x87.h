#pragma once

#include <cfloat>

namespace ripple {

// On x86 with GCC or Clang, long double is the x87 80-bit extended format
// itself, and every operation on it rounds to the 64-bit significand that
// the installed control word selects.
static_assert(LDBL_MANT_DIG == 64,
              "the x87 arithmetic needs long double with a 64-bit significand");
using Extended = long double;

}  // namespace ripple

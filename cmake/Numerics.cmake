# The arithmetic behind the pictures, chosen at configure time:
#   RIPPLE_NUMERICS=x87       long double as the x87 80-bit extended format
#   RIPPLE_NUMERICS=portable  IEEE double and single, the 64-bit extended
#                             rounding emulated where a statement needs it
#   RIPPLE_NUMERICS=auto      x87 where long double has a 64-bit significand
#                             on x86, portable everywhere else
# Sets RIPPLE_NUMERICS_SOURCE (the back-end's source files, relative to src/),
# RIPPLE_NUMERICS_NAME (what --version says)
# and adds RIPPLE_NUMERICS_X87 or RIPPLE_NUMERICS_PORTABLE to ripple_flags,
# so every target that includes the numeric header sees the same choice.
set(RIPPLE_NUMERICS auto CACHE STRING "Arithmetic of the pictures: auto, x87 or portable")
set_property(CACHE RIPPLE_NUMERICS PROPERTY STRINGS auto x87 portable)

include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#include <cfloat>
#if !defined(__x86_64__) && !defined(__i386__)
#error "not an x86 target"
#endif
static_assert(LDBL_MANT_DIG == 64, "long double is not the x87 extended format");
int main() { return 0; }
]=] RIPPLE_HAS_X87_LONG_DOUBLE)

if(RIPPLE_NUMERICS STREQUAL "auto")
  if(RIPPLE_HAS_X87_LONG_DOUBLE)
    set(ripple_numerics_backend x87)
  else()
    set(ripple_numerics_backend portable)
  endif()
elseif(RIPPLE_NUMERICS STREQUAL "x87")
  if(NOT RIPPLE_HAS_X87_LONG_DOUBLE)
    message(FATAL_ERROR
      "RIPPLE_NUMERICS=x87 needs long double to be the x87 80-bit extended format "
      "(x86 with GCC or Clang); configure with RIPPLE_NUMERICS=portable or auto.")
  endif()
  set(ripple_numerics_backend x87)
elseif(RIPPLE_NUMERICS STREQUAL "portable")
  set(ripple_numerics_backend portable)
else()
  message(FATAL_ERROR "RIPPLE_NUMERICS must be auto, x87 or portable, not '${RIPPLE_NUMERICS}'")
endif()

if(ripple_numerics_backend STREQUAL "x87")
  set(RIPPLE_NUMERICS_SOURCE services/numeric_x87.cpp)
  set(RIPPLE_NUMERICS_NAME "x87 extended")
  target_compile_definitions(ripple_flags INTERFACE RIPPLE_NUMERICS_X87=1)
else()
  set(RIPPLE_NUMERICS_SOURCE services/numeric_portable.cpp services/extended_portable.cpp)
  set(RIPPLE_NUMERICS_NAME "portable double")
  target_compile_definitions(ripple_flags INTERFACE RIPPLE_NUMERICS_PORTABLE=1)
endif()
message(STATUS "ripple numerics: ${ripple_numerics_backend} (RIPPLE_NUMERICS=${RIPPLE_NUMERICS})")

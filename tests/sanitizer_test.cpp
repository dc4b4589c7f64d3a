// The sanitized build must turn every kind of fault it is there to find into
// a failed test, not a line in a log that a passing run hides: undefined
// behaviour stops the program (no recovery), float-to-integer overflow is
// checked although GCC leaves it out of "undefined", and an index past the
// surface is caught even though the bytes behind it belong to ScreenState.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "services/screen.h"

namespace ripple::testing {
namespace {

#if defined(RIPPLE_SANITIZED)

// Each fault takes its operands through volatile, so that the compiler
// cannot fold it away or prove it unreachable.
void OverflowSignedSum() {
  volatile std::int32_t largest = 2147483647;
  volatile std::int32_t sum = largest + 1;
  (void)sum;
}

void ConvertFloatBeyondInt32() {
  volatile float big = 3.0e9f;
  volatile auto whole = static_cast<std::int32_t>(big);
  (void)whole;
}

void WriteOnePastTheSurface() {
  const auto screen = std::make_unique<ScreenState>();
  volatile std::size_t past = screen->surface.size();
  screen->surface[past] = 1;  // would land in the palette registers
}

void WritePastAHeapBuffer() {
  const auto bytes = std::make_unique<std::uint8_t[]>(16);
  volatile std::size_t past = 16;
  bytes[past] = 1;
}

struct Fault {
  const char* name;
  void (*cause)();
  const char* report;
};

TEST(SanitizedBuild, EveryFaultItLooksForEndsTheProcessWithAReport) {
  const Fault faults[] = {
      {"signed overflow", OverflowSignedSum, "signed integer overflow"},
      {"float to int32", ConvertFloatBeyondInt32, "outside the range of representable values"},
      {"index past the surface", WriteOnePastTheSurface, "__n < this->size\\(\\)"},
      {"heap overflow", WritePastAHeapBuffer, "heap-buffer-overflow"},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    EXPECT_DEATH(fault.cause(), fault.report);
  }
}

#else

TEST(SanitizedBuild, EveryFaultItLooksForEndsTheProcessWithAReport) {
  GTEST_SKIP() << "only in the sanitize build";
}

#endif

}  // namespace
}  // namespace ripple::testing

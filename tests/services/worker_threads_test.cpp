// How many threads the program may start: RIPPLE_THREADS when it is a
// whole number, the caller's default otherwise, and never beyond a bound.
#include "services/worker_threads.h"

#include <gtest/gtest.h>

#include "scoped_environment.h"

namespace ripple::testing {
namespace {

TEST(WorkerThreads, TakesAWholeNumberFromTheEnvironmentAndTheDefaultOtherwise) {
  struct Case {
    const char* setting;  // null: not set
    unsigned expected;
  };
  const Case cases[] = {
      {nullptr, 7},
      {"0", 0},
      {"1", 1},
      {"12", 12},
      {"", 7},
      {"-1", 7},
      {"2x", 7},
      {" 3", 7},
      {"many", 7},
      // However many are asked for, no more than can all be started.
      {"64", kMostWorkerThreads},
      {"65", kMostWorkerThreads},
      {"4294967295", kMostWorkerThreads},
      {"99999999999", kMostWorkerThreads},
  };
  for (const Case& c : cases) {
    ScopedEnvironment setting("RIPPLE_THREADS", c.setting);
    EXPECT_EQ(WorkerThreads(7), c.expected) << (c.setting != nullptr ? c.setting : "(unset)");
  }
}

}  // namespace
}  // namespace ripple::testing

// How many threads the program may start: RIPPLE_THREADS when it is a
// whole number, the caller's default otherwise.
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
      {nullptr, 7}, {"0", 0},  {"1", 1},  {"12", 12},  {"", 7},
      {"-1", 7},    {"2x", 7}, {" 3", 7}, {"many", 7}, {"99999999999", 7},
  };
  for (const Case& c : cases) {
    ScopedEnvironment setting("RIPPLE_THREADS", c.setting);
    EXPECT_EQ(WorkerThreads(7), c.expected) << (c.setting != nullptr ? c.setting : "(unset)");
  }
}

}  // namespace
}  // namespace ripple::testing

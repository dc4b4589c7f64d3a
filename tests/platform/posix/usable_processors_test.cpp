// The processors the program may use are those of its affinity mask, not
// all the machine has.
#include "platform/system/usable_processors.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace ripple::testing {
namespace {

TEST(UsableProcessors, CountsTheProcessorsOfTheAffinityMask) {
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));

  // Narrowed to the first processor it has, as `taskset -c N` would.
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned narrowed = UsableProcessors();
  ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(narrowed, 1u);
}

}  // namespace
}  // namespace ripple::testing

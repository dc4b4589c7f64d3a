// How many threads the program may start: the user's setting when it is a
// whole number, the caller's default otherwise, and never beyond a bound.
#include "services/worker_threads.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace ripple::testing {
namespace {

TEST(WorkerThreads, TakesTheSettingWhenItIsAWholeNumberAndTheDefaultOtherwise) {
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
    const auto setting =
        c.setting != nullptr ? std::optional<std::string_view>(c.setting) : std::nullopt;
    EXPECT_EQ(WorkerThreads(ReadWorkerThreads(setting), 7), c.expected)
        << (c.setting != nullptr ? c.setting : "(unset)");
  }
  EXPECT_EQ(WorkerThreads(std::nullopt, 100), kMostWorkerThreads) << "a default beyond the bound";
}

}  // namespace
}  // namespace ripple::testing

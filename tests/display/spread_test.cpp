// Work shared out among threads: every item done exactly once, the
// earliest failure the one that comes back, and no thread at all where
// the environment allows none.
#include "display/spread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "scoped_environment.h"
#include "services/worker_threads.h"

namespace ripple::testing {
namespace {

TEST(SpreadOverThreads, DoesEveryItemExactlyOnce) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2047},
                                  std::size_t{44380}, std::size_t{100001}}) {
    std::vector<std::atomic<int>> done(count);
    SpreadOverThreads(count, [&](std::size_t first, std::size_t last) {
      for (std::size_t k = first; k < last; ++k) done[k].fetch_add(1);
    });
    for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(done[k].load(), 1) << count << ": " << k;
  }
}

TEST(SpreadOverThreads, GivesBackTheFailureOfTheEarliestFailingPart) {
  constexpr std::size_t kCount = 64 * 2048;
  try {
    SpreadOverThreads(kCount, [](std::size_t first, std::size_t last) {
      // Every part but the first fails, each naming where it starts.
      if (first > 0) throw std::runtime_error(std::to_string(first));
      (void)last;
    });
    // With one processor, or no thread allowed, it is done in one piece,
    // which cannot fail.
    EXPECT_TRUE(std::thread::hardware_concurrency() == 1 || WorkerThreads(1) == 0);
  } catch (const std::runtime_error& failure) {
    std::size_t earliest = kCount;
    SpreadOverThreads(kCount, [&](std::size_t first, std::size_t) {
      static std::mutex mutex;
      std::lock_guard lock(mutex);
      if (first > 0 && first < earliest) earliest = first;
    });
    EXPECT_EQ(failure.what(), std::to_string(earliest));
  }
}

TEST(SpreadOverThreads, StartsNoThreadWhereTheEnvironmentAllowsNone) {
  ScopedEnvironment none("RIPPLE_THREADS", "0");
  const std::thread::id caller = std::this_thread::get_id();
  std::set<std::thread::id> threads;
  SpreadOverThreads(100000,
                    [&](std::size_t, std::size_t) { threads.insert(std::this_thread::get_id()); });
  EXPECT_EQ(threads, std::set<std::thread::id>{caller});
}

}  // namespace
}  // namespace ripple::testing

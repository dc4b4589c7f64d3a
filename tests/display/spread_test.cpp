// Work shared out among threads: every item done exactly once, the
// earliest failure the one that comes back, and no thread at all where
// the environment allows none.
#include "display/spread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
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

// Items made ready in steps of 1,000 by the caller's thread, which notes
// how far it has gone before each step.
struct SteppedProducer {
  std::size_t count;
  std::size_t stop_at;  // returns false there; count or beyond: never
  std::atomic<std::size_t> made{0};

  bool operator()(const ReadyUpTo& ready) {
    for (std::size_t n = 0; n < count;) {
      if (n >= stop_at) return false;
      n = std::min(count, n + 1000);
      made.store(n);
      ready(n);
    }
    return true;
  }
};

TEST(SpreadWhileProducing, WorksEachItemOnceAndOnlyOnceItIsReady) {
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{44380}, std::size_t{128640}}) {
    SteppedProducer producer{count, count};
    std::vector<std::atomic<int>> done(count);
    std::atomic<long> early{0};
    const bool produced =
        SpreadWhileProducing(count, std::ref(producer), [&](std::size_t first, std::size_t last) {
          if (last > producer.made.load()) ++early;
          for (std::size_t k = first; k < last; ++k) done[k].fetch_add(1);
        });
    EXPECT_TRUE(produced);
    EXPECT_EQ(early.load(), 0) << count;
    for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(done[k].load(), 1) << count << ": " << k;
  }
}

TEST(SpreadWhileProducing, StartsNothingBeyondWhereTheProducerStops) {
  constexpr std::size_t kCount = 128640;
  SteppedProducer producer{kCount, 20000};
  std::atomic<std::size_t> furthest{0};
  const bool produced =
      SpreadWhileProducing(kCount, std::ref(producer), [&](std::size_t, std::size_t last) {
        std::size_t seen = furthest.load();
        while (last > seen && !furthest.compare_exchange_weak(seen, last)) {
        }
      });
  EXPECT_FALSE(produced);
  EXPECT_LE(furthest.load(), 20000u);
}

TEST(SpreadWhileProducing, GivesBackWhatTheProducerOrTheEarliestPartThrows) {
  constexpr std::size_t kCount = 64 * 2048;
  EXPECT_THROW(SpreadWhileProducing(
                   kCount, [](const ReadyUpTo&) -> bool { throw std::runtime_error("producer"); },
                   [](std::size_t, std::size_t) {}),
               std::runtime_error);
  SteppedProducer producer{kCount, kCount};
  try {
    SpreadWhileProducing(kCount, std::ref(producer), [](std::size_t first, std::size_t) {
      if (first > 0) throw std::runtime_error(std::to_string(first));
    });
    EXPECT_TRUE(std::thread::hardware_concurrency() == 1 || WorkerThreads(1) == 0);
  } catch (const std::runtime_error& failure) {
    // The earliest part that fails is the second, wherever it starts.
    const std::size_t second = std::stoul(failure.what());
    std::size_t first_part_end = kCount;
    SpreadOverThreads(kCount, [&](std::size_t first, std::size_t last) {
      static std::mutex mutex;
      std::lock_guard lock(mutex);
      if (first == 0) first_part_end = last;
    });
    EXPECT_EQ(second, first_part_end);
  }
}

TEST(SpreadWhileProducing, MakesAndWorksOnTheCallersThreadWhereNoThreadIsAllowed) {
  ScopedEnvironment none("RIPPLE_THREADS", "0");
  const std::thread::id caller = std::this_thread::get_id();
  std::set<std::thread::id> threads;
  SteppedProducer producer{100000, 100000};
  EXPECT_TRUE(SpreadWhileProducing(100000, std::ref(producer), [&](std::size_t, std::size_t) {
    threads.insert(std::this_thread::get_id());
  }));
  EXPECT_EQ(threads, std::set<std::thread::id>{caller});
}

}  // namespace
}  // namespace ripple::testing

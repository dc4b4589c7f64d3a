// Work shared out among threads: every item done exactly once, the
// earliest failure the one that comes back, no thread at all where the
// environment allows none, and the same threads for one task after another.
#include "display/spread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "services/worker_threads.h"

namespace ripple::testing {
namespace {

TEST(SpreadOverThreads, DoesEveryItemExactlyOnce) {
  WorkerPool pool;
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2047},
                                  std::size_t{44380}, std::size_t{100001}}) {
    std::vector<std::atomic<int>> done(count);
    SpreadOverThreads(pool, count, [&](std::size_t first, std::size_t last) {
      for (std::size_t k = first; k < last; ++k) done[k].fetch_add(1);
    });
    for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(done[k].load(), 1) << count << ": " << k;
  }
}

TEST(SpreadOverThreads, GivesBackTheFailureOfTheEarliestFailingPart) {
  WorkerPool pool;
  constexpr std::size_t kCount = 64 * 2048;
  try {
    SpreadOverThreads(pool, kCount, [](std::size_t first, std::size_t last) {
      // Every part but the first fails, each naming where it starts.
      if (first > 0) throw std::runtime_error(std::to_string(first));
      (void)last;
    });
    // With one processor, or no thread allowed, it is done in one piece,
    // which cannot fail.
    EXPECT_EQ(WorkerPool::AllowedHelpers(), 0u);
  } catch (const std::runtime_error& failure) {
    std::size_t earliest = kCount;
    SpreadOverThreads(pool, kCount, [&](std::size_t first, std::size_t) {
      static std::mutex mutex;
      std::lock_guard lock(mutex);
      if (first > 0 && first < earliest) earliest = first;
    });
    EXPECT_EQ(failure.what(), std::to_string(earliest));
  }
}

TEST(SpreadOverThreads, StartsNoThreadWhereTheSettingAllowsNone) {
  WorkerPool pool(WorkerPool::AllowedHelpers(0, 0u));
  const std::thread::id caller = std::this_thread::get_id();
  std::set<std::thread::id> threads;
  SpreadOverThreads(pool, 100000,
                    [&](std::size_t, std::size_t) { threads.insert(std::this_thread::get_id()); });
  EXPECT_EQ(threads, std::set<std::thread::id>{caller});
}

TEST(WorkerPool, RunsTaskAfterTaskOnTheSameThreadsAndWaitsForEach) {
  // Four threads, or as many as the environment allows (none under an
  // emulator that cannot start them).
  WorkerPool pool(std::min<std::size_t>(4, WorkerPool::AllowedHelpers()));
  std::mutex mutex;
  std::set<std::thread::id> first_task;
  std::set<std::thread::id> all_tasks;
  for (int task = 0; task < 20; ++task) {
    std::atomic<int> running{0};
    std::atomic<int> done{0};
    const std::function<void()> work = [&] {
      running.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      done.fetch_add(1);
      const std::lock_guard lock(mutex);
      (task == 0 ? first_task : all_tasks).insert(std::this_thread::get_id());
    };
    const std::size_t given = pool.Start(task % 2 == 0 ? 4 : 99, work);
    EXPECT_LE(given, 4u);
    if (given == 0) {
      // Where no thread can be started at all (a browser page without
      // threads), nothing runs the task.
      pool.Finish();
      EXPECT_EQ(running.load(), 0);
      continue;
    }
    // A thread that has not taken the task when Finish is called never
    // does: wait for the first to take it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (running.load() == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    ASSERT_GT(running.load(), 0) << task;
    pool.Finish();
    // Whoever took the task has finished it when Finish returns.
    EXPECT_EQ(done.load(), running.load()) << task;
  }
  EXPECT_FALSE(first_task.contains(std::this_thread::get_id()));
  // No task is ever run by a thread outside the four.
  all_tasks.insert(first_task.begin(), first_task.end());
  EXPECT_LE(all_tasks.size(), 4u);
}

// Threads that start but never get to run, as under some user-mode
// emulators: here they wait for the end of the test, which they may
// outlive, so what they wait on is shared with them.
TEST(WorkerPool, DoesTheWorkOnTheCallersThreadWhenItsThreadsNeverRun) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  const auto gate = std::make_shared<Gate>();
  const ThreadStarter never_running = [gate](std::function<void()> run) {
    return std::thread([gate, run = std::move(run)] {
      {
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
      }
      run();
    });
  };
  {
    WorkerPool pool(4, never_running);
    const std::thread::id caller = std::this_thread::get_id();
    for (int task = 0; task < 3; ++task) {
      std::vector<std::atomic<int>> done(50000);
      std::set<std::thread::id> threads;
      std::mutex mutex;
      SpreadOverThreads(pool, done.size(), [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) done[k].fetch_add(1);
        const std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      });
      for (std::size_t k = 0; k < done.size(); ++k)
        ASSERT_EQ(done[k].load(), 1) << task << ": " << k;
      EXPECT_EQ(threads, std::set<std::thread::id>{caller}) << task;
    }
  }
  // Let go once the pool is gone: the late thread finds it has left.
  const std::lock_guard lock(gate->mutex);
  gate->open = true;
  gate->opened.notify_all();
}

TEST(WorkerPool, GivesNothingToThreadsWhereTheSettingAllowsNone) {
  WorkerPool pool(WorkerPool::AllowedHelpers(0, 0u));
  EXPECT_EQ(pool.Helpers(), 0u);
  std::atomic<int> runs{0};
  const std::function<void()> work = [&] { runs.fetch_add(1); };
  EXPECT_EQ(pool.Start(8, work), 0u);
  pool.Finish();
  EXPECT_EQ(runs.load(), 0);
}

TEST(WorkerPool, HasOneThreadFewerThanTheProcessorsItMayUse) {
  struct Case {
    unsigned processors;
    const char* setting;  // RIPPLE_THREADS, or null for none
    std::size_t helpers;
  };
  const Case cases[] = {
      {1, nullptr, 0},  // the caller's thread is all there is
      {2, nullptr, 1},  // as under taskset -c 0,1 on a machine of any size
      {15, nullptr, 14}, {64, nullptr, WorkerPool::kMostHelpers},
      {2, "0", 0},       {2, "6", 6},  // the setting counts threads, whatever the processors
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.processors << " processors, RIPPLE_THREADS="
                                      << (c.setting != nullptr ? c.setting : "(none)"));
    const auto setting =
        c.setting != nullptr ? std::optional<std::string_view>(c.setting) : std::nullopt;
    EXPECT_EQ(WorkerPool::AllowedHelpers(c.processors, ReadWorkerThreads(setting)), c.helpers);
  }
}

}  // namespace
}  // namespace ripple::testing

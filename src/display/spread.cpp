#include "display/spread.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

namespace ripple {

namespace {

constexpr std::size_t kMaxThreads = WorkerPool::kMostHelpers + 1;
// Below this many items a thread's share costs less than waking it.
constexpr std::size_t kSmallestShare = 2048;
// More parts than threads, taken in turn by whichever thread is free: a
// thread that wakes late or is held up by other work on the machine
// leaves its parts to the others instead of holding up the result.
constexpr std::size_t kPartsPerThread = 4;

std::size_t ThreadsFor(const WorkerPool& pool, std::size_t count) {
  return std::clamp<std::size_t>(std::min(pool.Helpers() + 1, count / kSmallestShare), 1,
                                 kMaxThreads);
}

// The parts of one spread and what failed.
class Parts {
 public:
  Parts(std::size_t count, std::size_t parts) : count_(count), parts_(parts), failures_(parts) {}

  // Works parts until none is left.
  void Take(const std::function<void(std::size_t, std::size_t)>& work) {
    for (std::size_t part = next_part_++; part < parts_; part = next_part_++) {
      try {
        work(count_ * part / parts_, count_ * (part + 1) / parts_);
      } catch (...) {
        failures_[part] = std::current_exception();
      }
    }
  }

  void RethrowEarliestFailure() const {
    for (const std::exception_ptr& failure : failures_) {
      if (failure) std::rethrow_exception(failure);
    }
  }

 private:
  const std::size_t count_;
  const std::size_t parts_;
  std::vector<std::exception_ptr> failures_;
  std::atomic<std::size_t> next_part_{0};
};

}  // namespace

void SpreadOverThreads(WorkerPool& pool, std::size_t count,
                       const std::function<void(std::size_t first, std::size_t last)>& work) {
  const std::size_t threads = ThreadsFor(pool, count);
  if (threads == 1) {
    work(0, count);
    return;
  }
  Parts parts(count, threads * kPartsPerThread);
  const std::function<void()> take = [&] { parts.Take(work); };
  pool.Start(threads - 1, take);
  parts.Take(work);
  pool.Finish();
  parts.RethrowEarliestFailure();
}

}  // namespace ripple

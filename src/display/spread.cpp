#include "display/spread.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "services/worker_threads.h"

namespace ripple {

namespace {

constexpr std::size_t kMaxThreads = 16;
// Below this many items a thread's share costs less than starting it.
constexpr std::size_t kSmallestShare = 2048;
// More parts than threads, taken in turn by whichever thread is free: a
// thread that starts late or is held up by other work on the machine
// leaves its parts to the others instead of holding up the result.
constexpr std::size_t kPartsPerThread = 4;

std::size_t ThreadsFor(std::size_t count) {
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t helpers = WorkerThreads(processors - 1);
  return std::clamp<std::size_t>(std::min(helpers + 1, count / kSmallestShare), 1, kMaxThreads);
}

// The parts of one spread, the items each may start on, and what failed.
class Parts {
 public:
  Parts(std::size_t count, std::size_t parts, std::size_t ready)
      : count_(count), parts_(parts), failures_(parts), ready_(ready) {}

  // Works parts until none is left, or until the producer stops.
  void Take(const std::function<void(std::size_t, std::size_t)>& work) {
    for (std::size_t part = next_part_++; part < parts_; part = next_part_++) {
      const std::size_t first = count_ * part / parts_;
      const std::size_t last = count_ * (part + 1) / parts_;
      if (!WaitUntilReady(last)) return;
      try {
        work(first, last);
      } catch (...) {
        failures_[part] = std::current_exception();
      }
    }
  }

  void MakeReady(std::size_t ready) {
    // Waking the waiting threads costs: only once a whole part more is ready.
    if (ready < woken_up_to_ + count_ / parts_ && ready < count_) return;
    {
      const std::lock_guard lock(mutex_);
      ready_ = ready;
    }
    woken_up_to_ = ready;
    ready_changed_.notify_all();
  }

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    ready_changed_.notify_all();
  }

  void RethrowEarliestFailure() const {
    for (const std::exception_ptr& failure : failures_) {
      if (failure) std::rethrow_exception(failure);
    }
  }

 private:
  bool WaitUntilReady(std::size_t last) {
    std::unique_lock lock(mutex_);
    ready_changed_.wait(lock, [&] { return stopped_ || ready_ >= last; });
    return !stopped_;
  }

  const std::size_t count_;
  const std::size_t parts_;
  std::vector<std::exception_ptr> failures_;
  std::atomic<std::size_t> next_part_{0};
  std::mutex mutex_;
  std::condition_variable ready_changed_;
  std::size_t ready_;
  bool stopped_ = false;
  std::size_t woken_up_to_ = 0;  // the producer's own
};

// Threads taking parts besides the caller's, with the caller's
// floating-point environment. They start one another, each of them two
// more, so that all are at work after a few thread starts rather than a
// dozen, and the caller starts only the first: its own work (making the
// items ready, say) begins at once. Fewer where the system refuses more.
class Helpers {
 public:
  Helpers(std::size_t threads, Parts& parts,
          const std::function<void(std::size_t, std::size_t)>& work)
      : threads_(threads), parts_(parts), work_(work) {
    std::fegetenv(&environment_);
    if (threads_ > 1) first_ = Start(1);
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;
  ~Helpers() { Join(); }

  void Join() {
    if (first_.joinable()) first_.join();
  }

 private:
  std::thread Start(std::size_t helper) {
    try {
      return std::thread([this, helper] { Run(helper); });
    } catch (const std::system_error&) {
      return {};  // the threads started, the caller's among them, share the rest
    }
  }

  void Run(std::size_t helper) {
    std::fesetenv(&environment_);
    std::thread left;
    std::thread right;
    if (2 * helper < threads_) left = Start(2 * helper);
    if (2 * helper + 1 < threads_) right = Start(2 * helper + 1);
    parts_.Take(work_);
    if (left.joinable()) left.join();
    if (right.joinable()) right.join();
  }

  const std::size_t threads_;
  Parts& parts_;
  const std::function<void(std::size_t, std::size_t)>& work_;
  std::fenv_t environment_;
  std::thread first_;
};

}  // namespace

void SpreadOverThreads(std::size_t count,
                       const std::function<void(std::size_t first, std::size_t last)>& work) {
  const std::size_t threads = ThreadsFor(count);
  if (threads == 1) {
    work(0, count);
    return;
  }
  Parts parts(count, threads * kPartsPerThread, count);
  Helpers helpers(threads, parts, work);
  parts.Take(work);
  helpers.Join();
  parts.RethrowEarliestFailure();
}

bool SpreadWhileProducing(std::size_t count, const std::function<bool(const ReadyUpTo&)>& produce,
                          const std::function<void(std::size_t first, std::size_t last)>& work) {
  const std::size_t threads = ThreadsFor(count);
  if (threads == 1) {
    if (!produce([](std::size_t) {})) return false;
    work(0, count);
    return true;
  }
  Parts parts(count, threads * kPartsPerThread, 0);
  Helpers helpers(threads, parts, work);
  bool produced = false;
  try {
    produced = produce([&parts](std::size_t ready) { parts.MakeReady(ready); });
  } catch (...) {
    parts.Stop();
    throw;  // the helpers are joined on the way out
  }
  if (!produced) {
    parts.Stop();
    return false;
  }
  parts.MakeReady(count);
  parts.Take(work);
  helpers.Join();
  parts.RethrowEarliestFailure();
  return true;
}

}  // namespace ripple

#include "display/worker_pool.h"

#include <algorithm>
#include <cfenv>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "services/worker_threads.h"

namespace ripple {

std::size_t WorkerPool::AllowedHelpers(unsigned processors, std::optional<unsigned> setting) {
  if (processors == 0) processors = std::max(1u, std::thread::hardware_concurrency());
  return std::min<std::size_t>(WorkerThreads(setting, processors - 1), kMostHelpers);
}

// What the threads share with the pool: it lives as long as the last of
// them.
struct WorkerPool::Shared {
  struct Slot {
    std::condition_variable wake;
    bool given = false;  // the task is this thread's to take
    bool gone = false;   // the thread could not be started
  };

  explicit Shared(std::size_t count) : count(count), slots(new Slot[count]) {}

  // Thread `helper` and those it would have started never run: their
  // share of a task given already is taken back.
  void MarkGone(std::size_t helper) {
    if (helper >= count) return;
    Slot& slot = slots[helper];
    slot.gone = true;
    if (slot.given) {
      slot.given = false;
      if (--unfinished == 0) finished.notify_all();
    }
    if (helper == 0) {
      root_up = true;
      up.notify_all();
    }
    MarkGone(2 * helper + 1);
    MarkGone(2 * helper + 2);
  }

  const std::size_t count;
  std::mutex mutex;
  std::unique_ptr<Slot[]> slots;
  std::condition_variable up;
  std::condition_variable finished;
  const std::function<void()>* task = nullptr;
  std::fenv_t environment{};
  std::size_t unfinished = 0;
  bool root_up = false;
  bool leaving = false;
};

std::thread WorkerPool::StartHelper(const std::shared_ptr<Shared>& shared, std::size_t helper) {
  if (helper >= shared->count) return {};
  try {
    return std::thread([shared, helper] { RunHelper(shared, helper); });
  } catch (const std::exception&) {
    // The system refused the thread (std::system_error), or there was not
    // even the memory to say so (std::bad_alloc): the pool does without.
    const std::lock_guard lock(shared->mutex);
    shared->MarkGone(helper);
    return {};
  }
}

// One thread of the pool. Each starts two more before it first parks, so
// that all run after a few thread starts rather than a dozen, and sends
// them away when it goes.
void WorkerPool::RunHelper(const std::shared_ptr<Shared>& shared, std::size_t helper) {
  std::thread left = StartHelper(shared, 2 * helper + 1);
  std::thread right = StartHelper(shared, 2 * helper + 2);
  Shared::Slot& slot = shared->slots[helper];
  std::unique_lock lock(shared->mutex);
  if (helper == 0) {
    shared->root_up = true;
    shared->up.notify_all();
  }
  for (;;) {
    slot.wake.wait(lock, [&] { return slot.given || shared->leaving; });
    if (!slot.given) break;
    slot.given = false;
    // Waking a thread takes long beside the work of a part: each thread
    // woken wakes the two it started, so that all are awake after a few
    // wake-ups in turn and the caller is at its own share at once.
    for (const std::size_t child : {2 * helper + 1, 2 * helper + 2}) {
      if (child < shared->count && shared->slots[child].given) {
        shared->slots[child].wake.notify_one();
      }
    }
    const std::function<void()>& task = *shared->task;
    const std::fenv_t environment = shared->environment;
    lock.unlock();
    std::fesetenv(&environment);
    task();
    lock.lock();
    if (--shared->unfinished == 0) shared->finished.notify_all();
  }
  // Leaving: the two this thread started leave too.
  for (const std::size_t child : {2 * helper + 1, 2 * helper + 2}) {
    if (child < shared->count) shared->slots[child].wake.notify_one();
  }
  lock.unlock();
  if (left.joinable()) left.join();
  if (right.joinable()) right.join();
}

WorkerPool::WorkerPool() : WorkerPool(AllowedHelpers()) {}

WorkerPool::WorkerPool(std::size_t helpers, ThreadStarter start)
    : helpers_(std::min(helpers, kMostHelpers)),
      start_(std::move(start)),
      shared_(std::make_shared<Shared>(helpers_)) {}

// The threads go on their own, each waking the two it started, while the
// caller goes on: at the end of the program, waiting for each to wake
// and end would be most of what is left to do. They share nothing with
// the pool but what they keep alive themselves.
//
// The first thread is let go before it is told to leave, so that it cannot
// end while it is being let go: MinGW's threads library frees a thread that
// ends during its pthread_detach twice, and later starts a new thread on
// the freed record.
WorkerPool::~WorkerPool() {
  if (!root_.joinable()) return;
  root_.detach();
  const std::lock_guard lock(shared_->mutex);
  shared_->leaving = true;
  shared_->slots[0].wake.notify_one();
}

void WorkerPool::LaunchThreads() {
  launched_ = true;
  if (helpers_ == 0) return;
  if (start_) {
    try {
      const std::shared_ptr<Shared>& shared = shared_;
      root_ = start_([shared] { RunHelper(shared, 0); });
    } catch (const std::exception&) {
      const std::lock_guard lock(shared_->mutex);
      shared_->MarkGone(0);
    }
  } else {
    root_ = StartHelper(shared_, 0);
  }
}

// The first thread is started from the caller's processor and would
// often wait there until the caller's work is done: the caller lets it
// run until it has started the others and parked. A thread that has not
// run by then never gets to (some user-mode emulators start threads that
// never run): the pool gives up on every thread, and the caller does
// all the work, so the program neither waits for ever nor keeps a
// request to end waiting.
void WorkerPool::WaitForThreads() {
  started_ = true;
  if (helpers_ == 0) return;
  std::unique_lock lock(shared_->mutex);
  if (!shared_->up.wait_for(lock, kStartWait, [&] { return shared_->root_up; })) {
    shared_->MarkGone(0);
  }
}

void WorkerPool::StartEarly() {
  if (!launched_) LaunchThreads();
}

std::size_t WorkerPool::Start(std::size_t helpers, const std::function<void()>& task) {
  if (!started_) {
    if (!launched_) LaunchThreads();
    WaitForThreads();
  }
  const std::lock_guard lock(shared_->mutex);
  shared_->task = &task;
  std::fegetenv(&shared_->environment);
  std::size_t given = 0;
  for (std::size_t k = 0; k < std::min(helpers, shared_->count); ++k) {
    Shared::Slot& slot = shared_->slots[k];
    if (slot.gone) continue;
    slot.given = true;
    ++shared_->unfinished;
    ++given;
  }
  // The first wakes the others.
  if (shared_->count > 0 && shared_->slots[0].given) shared_->slots[0].wake.notify_one();
  return given;
}

void WorkerPool::Finish() {
  std::unique_lock lock(shared_->mutex);
  for (std::size_t k = 0; k < shared_->count; ++k) {
    Shared::Slot& slot = shared_->slots[k];
    if (!slot.given) continue;
    slot.given = false;
    --shared_->unfinished;
  }
  shared_->finished.wait(lock, [&] { return shared_->unfinished == 0; });
  shared_->task = nullptr;
}

}  // namespace ripple

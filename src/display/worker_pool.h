#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace ripple {

// How the platform starts a thread that works for the core: it may keep
// the signals from outside for the drawing's thread, say. Empty for a
// plain std::thread.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// Threads kept for the whole run to work beside the caller's: started on
// first use, and parked between tasks. Starting a thread costs more than
// the work it often gets, and a thread just started tends to wait on the
// processor of the thread that started it, so each is started once; when
// it is woken for a task the system places it on a processor that is free.
// One caller at a time: Start gives a task, Finish waits for it.
class WorkerPool {
 public:
  // AllowedHelpers() threads.
  WorkerPool();
  // The first thread is started by `start`, and starts the others.
  explicit WorkerPool(std::size_t helpers, ThreadStarter start = {});
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Sends the threads away, without waiting for them to end. A task
  // given must be finished first.
  ~WorkerPool();

  static constexpr std::size_t kMostHelpers = 15;
  // How long the first thread may take to run before the pool does
  // without threads; a thread starts in well under a millisecond.
  static constexpr std::chrono::milliseconds kStartWait{250};
  // As many threads as WorkerThreads allows besides the caller's: the
  // user's setting, else one fewer than the processors, at most
  // kMostHelpers. The processors are those the platform says the program
  // may run on, or the machine's when it says 0.
  static std::size_t AllowedHelpers(unsigned processors = 0,
                                    std::optional<unsigned> setting = std::nullopt);

  std::size_t Helpers() const { return helpers_; }

  // Starts the threads now, if they have not been, without waiting for
  // them: they come up while the caller does work of its own before the
  // first Start, which waits for them as it would have.
  void StartEarly();

  // Has up to `helpers` threads run task, each with the caller's
  // floating-point environment so that a value comes out the same
  // whichever thread works it out, and returns at once with how many were
  // given it. The task must not throw, and stays the caller's until Finish
  // returns. Threads the system refuses to start are left out.
  std::size_t Start(std::size_t helpers, const std::function<void()>& task);

  // Returns once every thread that took the task has finished it; a thread
  // that has not taken it yet no longer does, so the task must leave
  // nothing undone when some threads never run it.
  void Finish();

 private:
  struct Shared;

  static std::thread StartHelper(const std::shared_ptr<Shared>& shared, std::size_t helper);
  static void RunHelper(const std::shared_ptr<Shared>& shared, std::size_t helper);
  void LaunchThreads();
  void WaitForThreads();

  std::size_t helpers_;
  ThreadStarter start_;
  std::shared_ptr<Shared> shared_;
  bool launched_ = false;
  bool started_ = false;
  std::thread root_;
};

}  // namespace ripple

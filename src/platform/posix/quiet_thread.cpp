#include "platform/system/quiet_thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/posix/quiet_thread_rules.h"

namespace ripple {

std::thread StartQuietThread(std::function<void()> run) {
  sigset_t outside;
  sigfillset(&outside);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&outside, fault);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &outside, &before);
  // A thread starts with the mask of the one that starts it; the caller's
  // own is put back however the start goes.
  struct PutBack {
    sigset_t mask;
    ~PutBack() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } put_back{before};
  return std::thread(std::move(run));
}

bool ThreadsGetToRun(const std::function<std::thread(std::function<void()>)>& start,
                     std::chrono::milliseconds wait) {
  // Shared with the thread, which may run after this has returned.
  struct Seen {
    std::mutex mutex;
    std::condition_variable ran;
    bool running = false;
  };
  const auto seen = std::make_shared<Seen>();
  std::thread thread;
  try {
    thread = start([seen] {
      const std::lock_guard lock(seen->mutex);
      seen->running = true;
      seen->ran.notify_all();
    });
  } catch (const std::exception&) {
    return false;
  }
  bool running = false;
  {
    std::unique_lock lock(seen->mutex);
    running = seen->ran.wait_for(lock, wait, [&] { return seen->running; });
  }
  if (running) {
    thread.join();
  } else {
    thread.detach();
  }
  return running;
}

bool QuietThreadsGetToRun() {
  static const bool run = ThreadsGetToRun(StartQuietThread, std::chrono::milliseconds(250));
  return run;
}

void GiveWayToTheDrawing() {
#if defined(__linux__)
  // Linux gives each thread a nice value of its own, and the threads this
  // one starts inherit it.
  const auto self = static_cast<id_t>(::gettid());
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, self);
  if (errno != 0) return;
  ::setpriority(PRIO_PROCESS, self, std::min(now + kGiveWayNiceSteps, 19));
#endif
}

}  // namespace ripple

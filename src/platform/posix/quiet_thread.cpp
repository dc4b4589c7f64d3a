#include "platform/posix/quiet_thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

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

#include "platform/posix/quiet_thread.h"

#include <pthread.h>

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

}  // namespace ripple

// A thread started for work beside the drawing leaves the signals from
// outside to the drawing's thread, and the thread that starts it keeps its
// own mask.
#include "platform/posix/quiet_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>

namespace ripple::testing {
namespace {

sigset_t CurrentMask() {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return mask;
}

TEST(StartQuietThread, BlocksTheSignalsFromOutsideInTheNewThreadAndItsOwnThreads) {
  const sigset_t caller_before = CurrentMask();
  sigset_t in_thread;
  sigset_t in_its_thread;
  std::thread quiet = StartQuietThread([&] {
    in_thread = CurrentMask();
    std::thread([&] { in_its_thread = CurrentMask(); }).join();
  });
  quiet.join();
  for (const sigset_t* mask : {&in_thread, &in_its_thread}) {
    for (const int outside : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
      EXPECT_EQ(sigismember(mask, outside), 1) << "signal " << outside;
    }
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
      EXPECT_EQ(sigismember(mask, fault), 0) << "signal " << fault;
    }
  }
  const sigset_t caller_after = CurrentMask();
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    EXPECT_EQ(sigismember(&caller_after, signal_number), sigismember(&caller_before, signal_number))
        << "signal " << signal_number;
  }
}

}  // namespace
}  // namespace ripple::testing

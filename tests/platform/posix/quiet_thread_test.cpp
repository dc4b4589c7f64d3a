// A thread started for work beside the drawing leaves the signals from
// outside to the drawing's thread, and the thread that starts it keeps its
// own mask; one that gives way to the drawing runs behind it alone.
#include "platform/system/quiet_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/posix/quiet_thread_rules.h"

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

int ThisThreadsNiceValue() {
  return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

TEST(GiveWayToTheDrawing, PutsTheCallingThreadBehindAndNoOtherOne) {
  const int before = ThisThreadsNiceValue();
  int in_thread = 0;
  int in_its_thread = 0;
  std::thread([&] {
    GiveWayToTheDrawing();
    in_thread = ThisThreadsNiceValue();
    std::thread([&] { in_its_thread = ThisThreadsNiceValue(); }).join();
  }).join();
  EXPECT_EQ(in_thread, std::min(before + kGiveWayNiceSteps, 19));
  EXPECT_EQ(in_its_thread, in_thread) << "the threads it starts stay behind";
  EXPECT_EQ(ThisThreadsNiceValue(), before) << "the caller keeps its place";
}

// Threads that run, threads the system refuses, and threads that start
// but never run (as under some user-mode emulators; these wait for the end
// of the test, which they may outlive).
TEST(ThreadsGetToRun, IsTrueOnlyWhereAStartedThreadRuns) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  const auto gate = std::make_shared<Gate>();
  using Starter = std::function<std::thread(std::function<void()>)>;
  const Starter never_running = [gate](std::function<void()> run) {
    return std::thread([gate, run = std::move(run)] {
      {
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
      }
      run();
    });
  };
  const Starter refused = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  EXPECT_TRUE(ThreadsGetToRun(StartQuietThread, std::chrono::seconds(10)));
  EXPECT_TRUE(QuietThreadsGetToRun());
  EXPECT_FALSE(ThreadsGetToRun(refused, std::chrono::milliseconds(10)));
  EXPECT_FALSE(ThreadsGetToRun(never_running, std::chrono::milliseconds(50)));
  const std::lock_guard lock(gate->mutex);
  gate->open = true;
  gate->opened.notify_all();
}

}  // namespace
}  // namespace ripple::testing

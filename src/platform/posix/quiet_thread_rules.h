#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace ripple {

// The two rules the POSIX quiet threads (platform/system/quiet_thread.h)
// are made of, apart so that a test can hold them to account.

// Whether a thread `start` starts gets to run within `wait`; the thread is
// not waited for when it has not run. QuietThreadsGetToRun asks it once.
bool ThreadsGetToRun(const std::function<std::thread(std::function<void()>)>& start,
                     std::chrono::milliseconds wait);

// How far below the drawing GiveWayToTheDrawing puts a thread, in nice
// steps.
inline constexpr int kGiveWayNiceSteps = 10;

}  // namespace ripple

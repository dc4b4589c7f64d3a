#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace ripple {

// A thread for work beside the drawing's. The signals that come from
// outside (a resize, a stop, a request to end) are for the drawing's
// thread, whose handlers give the screen and the terminal back in order,
// so the new thread starts with them blocked, as do the threads it starts
// in turn; only the faults it may cause itself stay open to it.
std::thread StartQuietThread(std::function<void()> run);

// Whether a thread `start` starts gets to run within `wait`. Some user-mode
// emulators start threads that never run; work handed to such a thread
// would never be done, so where this is false the work stays on the
// caller's thread. The thread is not waited for when it has not run.
bool ThreadsGetToRun(const std::function<std::thread(std::function<void()>)>& start,
                     std::chrono::milliseconds wait);

// The same for quiet threads, asked once a process (the first call waits
// up to a quarter of a second where threads never run).
bool QuietThreadsGetToRun();

// How far below the drawing work that may wait runs: far enough that the
// drawing and its tables get the processors first, not so far that the
// work stops while they are busy.
inline constexpr int kGiveWayNiceSteps = 10;

// Puts the calling thread behind the drawing, for work that may wait while
// the drawing or its tables want the processors (encoding the pictures of
// a recording). Where threads share one priority, does nothing.
void GiveWayToTheDrawing();

}  // namespace ripple

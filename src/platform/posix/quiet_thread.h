#pragma once

#include <functional>
#include <thread>

namespace ripple {

// A thread for work beside the drawing's. The signals that come from
// outside (a resize, a stop, a request to end) are for the drawing's
// thread, whose handlers give the screen and the terminal back in order,
// so the new thread starts with them blocked, as do the threads it starts
// in turn; only the faults it may cause itself stay open to it.
std::thread StartQuietThread(std::function<void()> run);

// How far below the drawing work that may wait runs: far enough that the
// drawing and its tables get the processors first, not so far that the
// work stops while they are busy.
inline constexpr int kGiveWayNiceSteps = 10;

// Puts the calling thread behind the drawing, for work that may wait while
// the drawing or its tables want the processors (encoding the pictures of
// a recording). Where threads share one priority, does nothing.
void GiveWayToTheDrawing();

}  // namespace ripple

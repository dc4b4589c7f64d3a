#pragma once

#include <functional>
#include <thread>

namespace ripple {

// A thread for work beside the drawing's. Windows sends no signals to
// threads (the console's events come on a thread of their own), so it is
// an ordinary thread.
std::thread StartQuietThread(std::function<void()> run);

// Whether the threads StartQuietThread starts get to run: on Windows they
// always do.
bool QuietThreadsGetToRun();

// Puts the calling thread one priority step below the drawing, for work
// that may wait while the drawing or its tables want the processors
// (encoding the pictures of a recording).
void GiveWayToTheDrawing();

}  // namespace ripple

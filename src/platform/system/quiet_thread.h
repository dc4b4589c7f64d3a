#pragma once

#include <functional>
#include <thread>

namespace ripple {

// A thread for work beside the drawing's. The signals that come from
// outside (a resize, a stop, a request to end) are for the drawing's
// thread, whose handlers give the screen and the terminal back in order,
// so on POSIX the new thread starts with them blocked, as do the threads
// it starts in turn; only the faults it may cause itself stay open to it.
// Windows sends no signals to threads (the console's events come on a
// thread of their own), so there it is an ordinary thread.
std::thread StartQuietThread(std::function<void()> run);

// Whether the threads StartQuietThread starts get to run, asked once a
// process. Some user-mode emulators start threads that never run; work
// handed to such a thread would never be done, so where this is false the
// work stays on the caller's thread. The first call waits up to a quarter
// of a second where threads never run; on Windows they always do.
bool QuietThreadsGetToRun();

// Puts the calling thread behind the drawing, for work that may wait while
// the drawing or its tables want the processors (encoding the pictures of
// a recording): far enough that the drawing and its tables get the
// processors first, not so far that the work stops while they are busy.
// Where threads share one priority, does nothing.
void GiveWayToTheDrawing();

}  // namespace ripple

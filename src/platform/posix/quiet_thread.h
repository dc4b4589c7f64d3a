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

}  // namespace ripple

#pragma once

namespace ripple {

// How many threads the program may start besides its own, for work that
// can be shared out (building the field tables, encoding pictures):
// RIPPLE_THREADS from the environment when it is a whole number, else
// `by_default`. 0 keeps every piece of work on the program's own thread,
// which is what a machine without working threads needs (user-mode
// emulators among them).
unsigned WorkerThreads(unsigned by_default);

}  // namespace ripple

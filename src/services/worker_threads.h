#pragma once

namespace ripple {

// How many threads the program may start besides its own, for work that
// can be shared out (building the field tables, encoding pictures):
// RIPPLE_THREADS from the environment when it is a whole number, else
// `by_default`; never more than kMostWorkerThreads. 0 keeps every piece of work on the program's
// own thread, which is what a machine without working threads needs (user-mode emulators among
// them). A larger number, however large, counts as this many: enough for any machine's share of the
// work, few enough that every thread can start.
inline constexpr unsigned kMostWorkerThreads = 64;
unsigned WorkerThreads(unsigned by_default);

}  // namespace ripple

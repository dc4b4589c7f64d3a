#pragma once

#include <optional>
#include <string_view>

namespace ripple {

// How many threads the program may start besides its own, for work that
// can be shared out (building the field tables, encoding pictures). The
// user may set it (RIPPLE_THREADS, which the platform reads and hands in);
// never more than kMostWorkerThreads. 0 keeps every piece of work on the
// program's own thread, which is what a machine without working threads
// needs (user-mode emulators among them). A larger number, however large,
// counts as this many: enough for any machine's share of the work, few
// enough that every thread can start.
inline constexpr unsigned kMostWorkerThreads = 64;

// The user's setting as written: a whole number, or nothing for a setting
// that is missing or is not one.
std::optional<unsigned> ReadWorkerThreads(std::optional<std::string_view> setting);

// The threads allowed: the user's setting when there is one, else
// `by_default`, at most kMostWorkerThreads.
unsigned WorkerThreads(std::optional<unsigned> setting, unsigned by_default);

}  // namespace ripple

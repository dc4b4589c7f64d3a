#pragma once

#include <cstddef>
#include <functional>

namespace ripple {

// Runs work(first, last) over [0, count) cut into contiguous parts, one a
// thread on as many threads as the processors (at most 8, and no more
// than WorkerThreads allows besides the caller's own), the caller's
// thread taking the first part, and returns when every part is done. Each
// thread computes with the caller's floating-point environment, so a value
// comes out the same whichever thread computes it. When a part fails, the
// failure of the earliest failing part is thrown again here: the one the
// same work done in one piece would have met first. Where no thread can be
// started, the caller does all of it.
void SpreadOverThreads(std::size_t count,
                       const std::function<void(std::size_t first, std::size_t last)>& work);

}  // namespace ripple

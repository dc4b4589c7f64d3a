#pragma once

#include <cstddef>
#include <functional>

#include "display/worker_pool.h"

namespace ripple {

// Runs work(first, last) over [0, count) cut into contiguous parts, on the
// caller's thread and the pool's (at most 16 in all), each thread taking
// the next part left until none is, and returns when every part is done.
// Each thread computes with the caller's floating-point environment, so a
// value comes out the same whichever thread computes it. When a part
// fails, the failure of the earliest failing part is thrown again here:
// the one the same work done in one piece would have met first. Where no
// thread can be started, the caller does all of it.
void SpreadOverThreads(WorkerPool& pool, std::size_t count,
                       const std::function<void(std::size_t first, std::size_t last)>& work);

}  // namespace ripple

#pragma once

#include <cstddef>
#include <functional>

namespace ripple {

// Runs work(first, last) over [0, count) cut into contiguous parts, on as
// many threads as the processors (at most 16, and no more than
// WorkerThreads allows besides the caller's own), each thread taking the
// next part left until none is, and returns when every part is done. Each
// thread computes with the caller's floating-point environment, so a value
// comes out the same whichever thread computes it. When a part fails, the
// failure of the earliest failing part is thrown again here: the one the
// same work done in one piece would have met first. Where no thread can be
// started, the caller does all of it.
void SpreadOverThreads(std::size_t count,
                       const std::function<void(std::size_t first, std::size_t last)>& work);

// Called by a producer as the items before `ready` become ready.
using ReadyUpTo = std::function<void(std::size_t ready)>;

// SpreadOverThreads for items that become ready in order while the
// caller's thread makes them: produce runs on the caller's thread and
// calls its argument with n (never decreasing) whenever the items before n
// may be worked on; the other threads meanwhile take the parts that are
// ready, and once produce returns every item is ready and the caller takes
// parts too. When produce returns false or throws, no part starts after
// that, and SpreadWhileProducing returns false or throws it again once the
// parts already started are done.
bool SpreadWhileProducing(std::size_t count, const std::function<bool(const ReadyUpTo&)>& produce,
                          const std::function<void(std::size_t first, std::size_t last)>& work);

}  // namespace ripple

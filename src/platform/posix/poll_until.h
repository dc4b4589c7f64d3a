#pragma once

#include <cstdint>

namespace ripple {

// Sleeps on poll(2) until `deadline_us` on the steady clock, or until one of
// the descriptors (any may be -1) is readable or a signal arrives; the
// descriptors readable are marked in `readable` (one flag each), which may
// be null.
void PollUntil(const int* fds, int count, std::int64_t deadline_us, bool* readable);

}  // namespace ripple

#pragma once

#include <cstdint>

#include "display/column_pace.h"

namespace ripple {

// The wait of a paced image on a display with nothing to watch (the
// headless one, whose script types its keys at the columns themselves):
// sleeps until the time comes, waking early for a termination signal.
class SleepingWait : public ColumnWait {
 public:
  void WaitUntil(const ScreenState& screen, std::int64_t deadline_us) override;
};

// Sleeps on poll(2) until `deadline_us` on the steady clock, or until one of
// the descriptors (any may be -1) is readable or a signal arrives; the
// descriptors readable are marked in `readable` (one flag each), which may
// be null.
void PollUntil(const int* fds, int count, std::int64_t deadline_us, bool* readable);

}  // namespace ripple

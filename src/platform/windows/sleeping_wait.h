#pragma once

#include <cstdint>

#include "display/column_pace.h"

namespace ripple {

// The wait of a paced image on a display with nothing to watch (the
// headless one, whose script types its keys at the columns themselves):
// sleeps until the time comes, waking early for a request to end.
class SleepingWait : public ColumnWait {
 public:
  void WaitUntil(const ScreenState& screen, std::int64_t deadline_us) override;
};

// Waits until `deadline_us` on the steady clock or until one of the
// handles (any may be null) is set; the handles set are marked in
// `signalled` (one flag each), which may be null.
void WaitUntil(void* const* handles, int count, std::int64_t deadline_us, bool* signalled);

}  // namespace ripple

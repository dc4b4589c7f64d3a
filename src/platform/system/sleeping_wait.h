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

}  // namespace ripple

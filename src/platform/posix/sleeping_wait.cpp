/*
 * Polls the termination wake descriptor alone; at -1 ppoll skips it and the deadline still holds.
 */
#include "platform/system/sleeping_wait.h"

#include "platform/posix/poll_until.h"
#include "platform/system/termination_signals.h"

namespace ripple {

void SleepingWait::WaitUntil(const ScreenState&, std::int64_t deadline_us) {
  const int wake = TerminationSignals::WakeFd();
  PollUntil(&wake, 1, deadline_us, nullptr);
}

}  // namespace ripple

#include "platform/system/sleeping_wait.h"

#include <windows.h>

#include <vector>

#include "platform/system/termination_signals.h"

namespace ripple {

namespace {

// Waits until `deadline_us` on the steady clock or until one of the
// handles (any may be null) is set; the handles set are marked in
// `signalled` (one flag each), which may be null.
void WaitForHandles(void* const* handles, int count, std::int64_t deadline_us, bool* signalled) {
  std::vector<HANDLE> waited;
  std::vector<int> index;
  for (int k = 0; k < count; ++k) {
    if (signalled != nullptr) signalled[k] = false;
    if (handles[k] == nullptr) continue;
    waited.push_back(handles[k]);
    index.push_back(k);
  }
  const std::int64_t left_us = deadline_us - SteadyClockUs();
  // Rounded up, so that the wait does not wake just before its time and
  // spin through the last millisecond.
  const DWORD left_ms = left_us <= 0 ? 0 : static_cast<DWORD>((left_us + 999) / 1000);
  if (waited.empty()) {
    ::Sleep(left_ms);
    return;
  }
  const DWORD woke =
      ::WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), FALSE, left_ms);
  if (signalled == nullptr || woke < WAIT_OBJECT_0 || woke >= WAIT_OBJECT_0 + waited.size()) {
    return;
  }
  // Any of the others may be set as well.
  for (std::size_t k = 0; k < waited.size(); ++k) {
    signalled[index[k]] = ::WaitForSingleObject(waited[k], 0) == WAIT_OBJECT_0;
  }
}

}  // namespace

void SleepingWait::WaitUntil(const ScreenState&, std::int64_t deadline_us) {
  void* const wake = TerminationSignals::WakeEvent();
  WaitForHandles(&wake, 1, deadline_us, nullptr);
}

}  // namespace ripple

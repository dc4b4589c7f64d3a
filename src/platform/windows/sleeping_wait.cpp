#include "platform/windows/sleeping_wait.h"

#include <windows.h>

#include <vector>

#include "platform/windows/termination_signals.h"

namespace ripple {

void WaitUntil(void* const* handles, int count, std::int64_t deadline_us, bool* signalled) {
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

void SleepingWait::WaitUntil(const ScreenState&, std::int64_t deadline_us) {
  void* const wake = TerminationSignals::WakeEvent();
  ripple::WaitUntil(&wake, 1, deadline_us, nullptr);
}

}  // namespace ripple
